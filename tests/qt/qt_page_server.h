// A loopback HTTP server on the test's own event loop, for clients that load asynchronously
// through Qt (the dialog's browser view). Serves fixed bodies by path and records every path asked.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

namespace wu::testing {

class QtPageServer : public QObject {
 public:
  QtPageServer();

  void Serve(const QString& path, const QByteArray& content_type, const QByteArray& body);
  QUrl Url(const QString& path) const;
  const QStringList& Requests() const { return requests_; }

 private:
  void Answer(class QTcpSocket& socket);

  QTcpServer server_;
  QHash<QString, QPair<QByteArray, QByteArray>> pages_;
  QStringList requests_;
};

}  // namespace wu::testing
