/*
 * Serves registered pages over HTTP/1.0 on a loopback port that the system picks, inside the
 * caller's Qt event loop. The constructor starts listening and connects every accepted socket to
 * Answer. Answer buffers the request until the header ends, records the path, and replies 200 with
 * the stored body or 404. It then closes the connection. Url builds addresses from the listening
 * port, and Serve may add pages at any time before a request asks for them.
 */
#include "tests/qt/qt_page_server.h"

#include <QTcpSocket>
#include <stdexcept>

namespace wu::testing {

QtPageServer::QtPageServer() {
  if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen on 127.0.0.1");
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(*socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

void QtPageServer::Serve(const QString& path, const QByteArray& content_type, const QByteArray& body) {
  pages_.insert(path, {content_type, body});
}

QUrl QtPageServer::Url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

void QtPageServer::Answer(QTcpSocket& socket) {
  // A request can arrive over several readyRead calls, so the bytes are gathered in a socket
  // property until the blank line that ends the headers.
  QByteArray request = socket.property("request").toByteArray() + socket.readAll();
  socket.setProperty("request", request);
  if (!request.contains("\r\n\r\n")) return;
  // The path is the second space-separated token of the request line. When that token is missing,
  // an empty path is recorded and answered with 404.
  const QList<QByteArray> first_line = request.left(request.indexOf("\r\n")).split(' ');
  const QString path = first_line.size() > 1 ? QString::fromLatin1(first_line[1]) : QString();
  requests_.append(path);
  const auto page = pages_.constFind(path);
  QByteArray response;
  if (page == pages_.constEnd()) {
    response = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
  } else {
    response = "HTTP/1.0 200 OK\r\nContent-Type: " + page->first +
               "\r\nContent-Length: " + QByteArray::number(page->second.size()) + "\r\n\r\n" + page->second;
  }
  socket.write(response);
  socket.disconnectFromHost();
}

}  // namespace wu::testing
