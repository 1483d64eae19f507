// The dialog's browser view: loads a release-notes page over plain HTTP by itself and shows it.
// Pages come unprotected over the network, so the view runs no scripts (QTextBrowser has no
// script engine), reads nothing from local files or other schemes, and hands a clicked link to
// the desktop's browser instead of following it.
#pragma once

#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

class QNetworkReply;

namespace wu {

class TInfoPageView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit TInfoPageView(QWidget* parent = nullptr);

  // Starts loading Url and returns at once; a load still running is dropped.
  void Navigate(const QUrl& url);
  // The address of the page shown or being loaded.
  const QUrl& PageUrl() const { return page_url_; }

  // Only http resources (pictures) are loaded, asynchronously; everything else is refused.
  QVariant loadResource(int type, const QUrl& name) override;

 signals:
  // The page has been shown, or its failure reported in the view.
  void PageFinished(bool ok);

 private:
  void ShowPage(QNetworkReply& reply);
  void OpenLink(const QUrl& link);
  void PictureArrived(QNetworkReply& reply, const QUrl& name);
  QNetworkReply* Get(const QUrl& url, qint64 max_bytes);

  QNetworkAccessManager network_;
  QPointer<QNetworkReply> page_reply_;
  QUrl page_url_;
  // Pictures of the page shown, by the name the page gives them; an empty entry is loading.
  QHash<QUrl, QByteArray> pictures_;
};

}  // namespace wu
