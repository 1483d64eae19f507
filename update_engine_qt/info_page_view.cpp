/*
 * Fetches pages and pictures through one network manager, whose replies are confined to http
 * redirects and a byte ceiling. Navigate drops any earlier page reply, clears the picture cache
 * and shows the new reply only while it is still the current one. loadResource starts picture
 * loads that report back only while the same page address is shown. Clicked links either scroll
 * within the page or go to the desktop browser.
 */
#include "update_engine_qt/info_page_view.h"

#include <QDesktopServices>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTextDocument>

namespace wu {
namespace {

constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;
constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
constexpr qsizetype kMaxPictures = 64;

// The scheme is compared without case; "https" is a different scheme and is refused.
bool IsHttp(const QUrl& url) { return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0; }

bool OpensInDesktopBrowser(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("mailto");
}

}  // namespace

TInfoPageView::TInfoPageView(QWidget* parent) : QTextBrowser(parent) {
  // With both off, a click only raises anchorClicked, which reaches OpenLink; the view itself
  // never follows a link.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, &TInfoPageView::OpenLink);
}

QNetworkReply* TInfoPageView::Get(const QUrl& url, qint64 max_bytes) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TwuWebUpdate"));
  // With this policy each redirect waits for redirectAllowed, which the handler below emits only
  // for http targets.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  QNetworkReply* reply = network_.get(request);
  // Redirections stay on plain http: no other scheme is ever loaded.
  connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
    if (IsHttp(target))
      emit reply->redirectAllowed();
    else
      reply->abort();
  });
  // Aborting once the ceiling is passed ends the reply with an error, so the finished handlers
  // treat it as a failed load.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply, max_bytes](qint64 received, qint64) {
    if (received > max_bytes) reply->abort();
  });
  return reply;
}

void TInfoPageView::Navigate(const QUrl& url) {
  if (page_reply_) {
    // The old reply's handlers bound to this view are cut before it is aborted, so it cannot show
    // its page. It is deleted here because its own finished handler, which would normally do that,
    // no longer runs.
    page_reply_->disconnect(this);
    page_reply_->abort();
    page_reply_->deleteLater();
  }
  page_url_ = url;
  // Picture names are relative to the page, so entries from the previous page must not answer for
  // the new one.
  pictures_.clear();
  document()->setBaseUrl(url);
  clear();
  if (!IsHttp(url)) {
    setPlainText(tr("The page %1 is not an http address.").arg(url.toString()));
    emit PageFinished(false);
    return;
  }
  QNetworkReply* reply = Get(url, kMaxPageBytes);
  page_reply_ = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    if (reply == page_reply_) ShowPage(*reply);
  });
}

void TInfoPageView::ShowPage(QNetworkReply& reply) {
  if (reply.error() != QNetworkReply::NoError) {
    setPlainText(tr("The page %1 could not be loaded: %2").arg(page_url_.toString(), reply.errorString()));
    emit PageFinished(false);
    return;
  }
  const QByteArray body = reply.readAll();
  // Relative links and pictures resolve against the page's final address.
  document()->setBaseUrl(reply.url());
  const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString().toLower();
  if (type.startsWith(QLatin1String("text/plain"))) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    setPlainText(decoder(body));
  } else {
    // The charset comes from a byte order mark or a meta tag, with UTF-8 when neither is found; an
    // invalid decoder means the named charset is unsupported, and Latin-1 is used.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Latin1);
    setHtml(decoder(body));
  }
  emit PageFinished(true);
}

QVariant TInfoPageView::loadResource(int type, const QUrl& name) {
  const QUrl url = document()->baseUrl().resolved(name);
  // Names are resolved against the base before the scheme check, so a relative picture on an http
  // page counts as http.
  if (type != QTextDocument::ImageResource || !IsHttp(url)) return {};
  if (const auto found = pictures_.constFind(name); found != pictures_.constEnd()) {
    // An empty entry is a load still running or one that failed, since a failure never replaces
    // it; either way no second request is made.
    if (found->isEmpty()) return {};
    return *found;
  }
  // Every name requested counts, failed ones included, so a page starts at most 64 picture loads.
  if (pictures_.size() >= kMaxPictures) return {};
  // The placeholder goes in before the request, so repeated layout passes asking for the same name
  // start no duplicate load.
  pictures_.insert(name, QByteArray());
  QNetworkReply* reply = Get(url, kMaxPictureBytes);
  // The page address is captured, so a picture that finishes after Navigate has moved to another
  // address is dropped.
  const QUrl page = page_url_;
  connect(reply, &QNetworkReply::finished, this, [this, reply, name, page] {
    reply->deleteLater();
    if (page == page_url_) PictureArrived(*reply, name);
  });
  return {};
}

void TInfoPageView::PictureArrived(QNetworkReply& reply, const QUrl& name) {
  if (reply.error() != QNetworkReply::NoError) return;
  const QByteArray data = reply.readAll();
  if (data.isEmpty()) return;
  pictures_.insert(name, data);
  document()->addResource(QTextDocument::ImageResource, name, data);
  // Lays the page out again so that the picture takes its place.
  document()->markContentsDirty(0, document()->characterCount());
}

void TInfoPageView::OpenLink(const QUrl& link) {
  const QUrl target = document()->baseUrl().resolved(link);
  // A link that differs from the page only by its fragment, such as "#notes", scrolls to that
  // anchor instead of leaving the page.
  if (target.hasFragment() &&
      target.adjusted(QUrl::RemoveFragment) == document()->baseUrl().adjusted(QUrl::RemoveFragment)) {
    scrollToAnchor(target.fragment());
    return;
  }
  // Any other scheme, such as file or ftp, is silently ignored.
  if (OpensInDesktopBrowser(target)) QDesktopServices::openUrl(target);
}

}  // namespace wu
