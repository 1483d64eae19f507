// The information dialog as the component shows it through the Qt host.
#include <QApplication>
#include <QDesktopServices>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "tests/qt/qt_page_server.h"
#include "tests/qt/when_modal.h"
#include "tests/support/wu_access.h"
#include "update_engine_qt/wu_qt_host.h"
#include "update_engine_qt/wu_web_update_info.h"

using namespace wu;

namespace {

// Queues action to run on the dialog while it is modal; tests call this before Show, which does
// not return until the dialog closes.
void WhenModal(std::function<void(Tfrm_ShowInfoUpdate&)> action) {
  testing::WhenModal<Tfrm_ShowInfoUpdate>(std::move(action));
}

// Receives the links handed to the desktop's browser.
class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  // Links in the order they were handed over.
  QList<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.append(url); }
};

}  // namespace

// init and cleanup run around every test function, so each one starts with a new host and
// component.
class InfoDialogTest : public QObject {
  Q_OBJECT

  std::shared_ptr<TwuQtHost> host_;
  // The component owns the dialog it makes; resetting it frees the dialog as well.
  std::unique_ptr<TwuWebUpdate> component_;
  // One entry per OnAfterShowInfo call, holding the check value it reported.
  QList<bool> reported_;

  // True when the dialog was accepted, and also when OnBeforeShowInfo declines to show it; false
  // after the host was terminated.
  bool Show() { return TwuWebUpdateAccess::ShowUpdateInfo(*component_); }

 private slots:
  void init() {
    host_ = std::make_shared<TwuQtHost>();
    component_ = std::make_unique<TwuWebUpdate>(host_);
    // Tests that need real content replace this address with one from a local page server.
    component_->ProductInfo().SetURL(u"http://127.0.0.1:9/info.html");
    reported_.clear();
    component_->SetOnAfterShowInfo([this](TwuWebUpdate&, bool check) { reported_.append(check); });
  }
  void cleanup() {
    component_.reset();
    // Terminated is read while the host still exists, and the termination request is cleared only
    // when a test caused one.
    const bool terminated = host_->Terminated();
    host_.reset();
    if (terminated) testing::ClearTerminationRequest();
  }

  void DialogFollowsItsDefinition() {
    component_->InfoCaption().SetOkButton(u"&Yes");
    component_->InfoCaption().SetCancelButton(u"&No");
    component_->InfoCaption().SetCheckForUpdate(u"&Remind me");
    WhenModal([](Tfrm_ShowInfoUpdate& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("wuWebUpdate"));
      QVERIFY(d.parent() == nullptr);
      QCOMPARE(d.size(), QSize(522, 426));
      QVERIFY(!(d.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
      QCOMPARE(d.font().pointSize(), 8);
      QCOMPARE(d.btn_OK.text(), QStringLiteral("&Yes"));
      QCOMPARE(d.btn_Cancel.text(), QStringLiteral("&No"));
      QCOMPARE(d.chk_FutureUpdate.text(), QStringLiteral("&Remind me"));
      QVERIFY(d.btn_OK.isDefault());
      // The expected rectangles pin the layout: a 41-high bottom panel at 385, a 31-high strip
      // above it, and the browser inset by 2 on each side of the 522 by 354 top panel.
      QCOMPARE(d.Panel_Bottom.geometry(), QRect(0, 385, 522, 41));
      QCOMPARE(d.Panel2.geometry(), QRect(0, 354, 522, 31));
      QCOMPARE(d.Panel1.geometry(), QRect(0, 0, 522, 354));
      QCOMPARE(d.WebBrowser.geometry(), QRect(2, 2, 518, 350));
      QCOMPARE(d.btn_OK.geometry(), QRect(183, 10, 75, 25));
      QCOMPARE(d.btn_Cancel.geometry(), QRect(261, 10, 75, 25));
      QCOMPARE(d.chk_FutureUpdate.size(), QSize(497, 17));
      QCOMPARE(d.btn_OK.cursor().shape(), Qt::PointingHandCursor);
      QCOMPARE(d.WebBrowser.PageUrl(), QUrl("http://127.0.0.1:9/info.html"));
      // Closing ends the modal loop so Show can return.
      d.btn_Cancel.click();
    });
    Show();
  }

  void EveryWayOfClosingGivesItsResult_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK button") << "ok" << true;
    QTest::newRow("Enter") << "enter" << true;
    QTest::newRow("Cancel button") << "cancel" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("closed by the window system") << "close" << false;
  }
  // Each way of closing runs once with the box ticked and once unticked; the after-show event
  // reports the box's state whether or not the dialog was accepted.
  void EveryWayOfClosingGivesItsResult() {
    QFETCH(QString, how);
    QFETCH(bool, accepted);
    for (bool ticked : {true, false}) {
      reported_.clear();
      WhenModal([how, ticked](Tfrm_ShowInfoUpdate& d) {
        d.chk_FutureUpdate.setChecked(ticked);
        if (how == "ok") d.btn_OK.click();
        if (how == "cancel") d.btn_Cancel.click();
        if (how == "enter") QTest::keyClick(&d, Qt::Key_Return);
        if (how == "escape") QTest::keyClick(&d, Qt::Key_Escape);
        if (how == "close") d.close();
      });
      QCOMPARE(Show(), accepted);
      QCOMPARE(reported_, QList<bool>{ticked});
    }
  }

  void CheckBoxIsSetBeforeEveryShowing() {
    bool wanted = true;
    // check is an out parameter: the handler sets what the box shows at the start of this showing.
    component_->SetOnBeforeShowInfo([&](TwuWebUpdate&, bool&, bool& check) { check = wanted; });
    QList<bool> seen;
    for (bool value : {true, false, false, true}) {
      wanted = value;
      WhenModal([&seen](Tfrm_ShowInfoUpdate& d) {
        seen.append(d.chk_FutureUpdate.isChecked());
        d.chk_FutureUpdate.setChecked(true);  // what the user leaves must not carry over
        d.btn_OK.click();
      });
      Show();
    }
    // The extra parentheses keep the comma inside the list from splitting the macro's arguments.
    QCOMPARE(seen, (QList<bool>{true, false, false, true}));
  }

  void TheDialogIsMadeOnFirstUseAndReused() {
    QVERIFY(!TwuWebUpdateAccess::DialogMade(*component_));
    QList<Tfrm_ShowInfoUpdate*> dialogs;
    for (int i = 0; i < 2; ++i) {
      WhenModal([&dialogs](Tfrm_ShowInfoUpdate& d) {
        dialogs.append(&d);
        d.btn_OK.click();
      });
      Show();
      QVERIFY(TwuWebUpdateAccess::DialogMade(*component_));
    }
    QCOMPARE(dialogs.size(), 2);
    // Both showings used the same dialog object, made on first use.
    QCOMPARE(dialogs[0], dialogs[1]);
    QVERIFY(!dialogs[0]->isVisible());
    // QPointer turns null when its object is deleted, which shows the component frees the dialog.
    QPointer<Tfrm_ShowInfoUpdate> watched(dialogs[0]);
    component_.reset();  // freed with the component
    QVERIFY(watched.isNull());
  }

  void DeclinedDialogIsNeitherMadeNorReported() {
    // show = false skips the dialog: Show then reports true, no dialog is made and no after-show
    // event fires.
    component_->SetOnBeforeShowInfo([](TwuWebUpdate&, bool& show, bool&) { show = false; });
    QVERIFY(Show());
    QVERIFY(!TwuWebUpdateAccess::DialogMade(*component_));
    QVERIFY(reported_.isEmpty());
  }

  void ThePageShownIsTheRedirectionWhenThereIsOne() {
    // A redirection address takes the place of the product URL as the page shown.
    TwuWebUpdateAccess::RedirectionURL(*component_) = u"http://127.0.0.1:9/next.html";
    QUrl shown;
    WhenModal([&shown](Tfrm_ShowInfoUpdate& d) {
      shown = d.WebBrowser.PageUrl();
      d.btn_OK.click();
    });
    Show();
    QCOMPARE(shown, QUrl("http://127.0.0.1:9/next.html"));
  }

  void ButtonsAreCentredWheneverThePanelResizes_data() {
    QTest::addColumn<int>("panel_width");
    QTest::addColumn<int>("ok_left");
    // The space left is the panel width minus 156, and the OK button's left edge is half of it
    // truncated toward zero: 522 gives 366 / 2 = 183, 800 gives 644 / 2 = 322. Negative space
    // truncates toward zero as well, so -1 gives 0 and -7 gives -3.
    QTest::newRow("design width") << 522 << 183;
    QTest::newRow("wider") << 800 << 322;
    QTest::newRow("odd space") << 525 << 184;  // 369 / 2
    QTest::newRow("155: space -1 truncates to 0") << 155 << 0;
    QTest::newRow("154: space -2") << 154 << -1;
    QTest::newRow("149: space -7 truncates to -3") << 149 << -3;
  }
  void ButtonsAreCentredWheneverThePanelResizes() {
    QFETCH(int, panel_width);
    QFETCH(int, ok_left);
    Tfrm_ShowInfoUpdate dialog(*host_);
    // Qt delivers resize handling to a hidden widget only once it is shown, so the dialog is shown
    // before the panel is resized.
    dialog.show();
    dialog.Panel_Bottom.resize(panel_width, 41);
    QCOMPARE(dialog.btn_OK.x(), ok_left);
    // Cancel sits 75 for the OK button plus a gap of 3 to its right.
    QCOMPARE(dialog.btn_Cancel.x(), ok_left + 75 + 3);
  }

  void AfterTerminationTheDialogReturnsAtOnce() {
    // After Terminate, Show returns false at once, and the after-show event still reports once,
    // with true for the box.
    host_->Terminate();
    QVERIFY(!Show());
    QCOMPARE(reported_, QList<bool>{true});
  }

  void TheViewLoadsThePageByItself() {
    testing::QtPageServer server;
    server.Serve("/info.html", "text/html; charset=utf-8",
                 "<html><body><h1>Velquiront 2.0</h1><p>Faster d\xc3\xa9marrage.</p></body></html>");
    component_->ProductInfo().SetURL(server.Url("/info.html").toString().toStdU16String());
    WhenModal([](Tfrm_ShowInfoUpdate& d) {
      // The dialog is open before the page has arrived; it arrives while the dialog waits.
      QTRY_VERIFY_WITH_TIMEOUT(d.WebBrowser.toPlainText().contains(QStringLiteral("Faster démarrage.")),
                               20000);
      d.btn_OK.click();
    });
    QVERIFY(Show());
    // The page is fetched once, by the view itself.
    QCOMPARE(server.Requests(), QStringList{"/info.html"});
  }

  // Only http addresses load: file, qrc, data and ftp give null for both images and style sheets.
  // Navigating to a file ends at once with PageFinished(false) and none of its text.
  void TheViewLoadsNothingButHttp() {
    TInfoPageView view;
    const QUrl refused[] = {QUrl("file:///etc/passwd"), QUrl("qrc:/updater/picture.png"),
                            QUrl("data:image/png;base64,AA=="), QUrl("ftp://127.0.0.1/x.png")};
    for (const QUrl& url : refused) {
      QVERIFY2(view.loadResource(QTextDocument::ImageResource, url).isNull(), qPrintable(url.toString()));
      QVERIFY(view.loadResource(QTextDocument::StyleSheetResource, url).isNull());
    }
    QSignalSpy finished(&view, &TInfoPageView::PageFinished);
    view.Navigate(QUrl("file:///etc/hostname"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!view.toPlainText().contains(QStringLiteral("localhost")));
  }

  // An image with a relative address is resolved against the page's address and fetched from the
  // same server after the page itself has finished.
  void PicturesOfThePageArriveAfterIt() {
    testing::QtPageServer server;
    QFile png(QStringLiteral(":/updater/picture.png"));
    QVERIFY(png.open(QIODevice::ReadOnly));
    server.Serve("/img/logo.png", "image/png", png.readAll());
    server.Serve("/notes.html", "text/html",
                 "<p>Notes<img src=\"img/logo.png\"><img src=\"file:///etc/x.png\"></p>");
    TInfoPageView view;
    view.show();  // pictures are asked for when the page is laid out
    QSignalSpy finished(&view, &TInfoPageView::PageFinished);
    view.Navigate(server.Url("/notes.html"));
    QVERIFY(finished.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(server.Requests().contains("/img/logo.png"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(
        !view.document()->resource(QTextDocument::ImageResource, QUrl("img/logo.png")).isNull(), 20000);
  }

  // Clicking a link must not move the view. Handlers are set for http and file so that any link
  // passed on would be caught; the scope guard removes them even when a QCOMPARE leaves the
  // function early.
  void LinksOpenInTheDesktopBrowser() {
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "Open");
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    const auto unset = qScopeGuard([] {
      QDesktopServices::unsetUrlHandler("http");
      QDesktopServices::unsetUrlHandler("file");
    });
    testing::QtPageServer server;
    server.Serve(
        "/a.html", "text/html",
        "<a href=\"b.html\">next</a> <a href=\"file:///etc/passwd\">local</a> <a href=\"#top\">top</a>");
    TInfoPageView view;
    QSignalSpy finished(&view, &TInfoPageView::PageFinished);
    view.Navigate(server.Url("/a.html"));
    QVERIFY(finished.wait(20000));
    emit view.anchorClicked(QUrl("b.html"));
    emit view.anchorClicked(QUrl("file:///etc/passwd"));
    emit view.anchorClicked(QUrl("#top"));
    // Only b.html, resolved against the page's address, reaches the desktop; the file link and the
    // same-page anchor are not passed on.
    QCOMPARE(catcher.opened, QList<QUrl>{server.Url("/b.html")});
    QCOMPARE(view.PageUrl(), server.Url("/a.html"));  // the view itself stays on its page
    QCOMPARE(server.Requests(), QStringList{"/a.html"});
  }
};

// QTEST_MAIN creates the application and runs each private slot as a test; the moc include is
// needed because Q_OBJECT classes are defined in this source file.
QTEST_MAIN(InfoDialogTest)
#include "info_dialog_test.moc"
