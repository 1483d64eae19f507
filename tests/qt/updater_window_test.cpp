// The updater's window: its definition, texts, timer rules, progress bar and error box.
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "tests/qt/when_modal.h"
#include "tests/support/test_http_server.h"
#include "update_engine_qt/wu_qt_host.h"
#include "updater/localized_texts.h"
#include "updater/update.h"
#include "updater/updater_program.h"

using namespace updater;
using wu::TwuQtHost;

namespace {

// LC_ALL and LC_MESSAGES take precedence over LANG, so both are cleared for LANG to decide the
// language.
void SetLocale(const char* lang) {
  qunsetenv("LC_ALL");
  qunsetenv("LC_MESSAGES");
  qputenv("LANG", lang);
}

QString Entry(int index) { return QString::fromStdU16String(std::u16string(LocalizedTexts[index])); }

// A port on 127.0.0.1 where nothing listens.
std::uint16_t ClosedPort() {
  // Destroying the server frees its port, so the port number points at nothing that listens.
  auto probe = std::make_unique<wu::testing::TestHttpServer>();
  const std::uint16_t port = probe->port();
  probe.reset();
  return port;
}

// The page's version 0.0 equals the version the component reports for itself, so the check finds
// nothing newer.
std::string NoUpdatePage() {
  return "<META NAME=\"wuProduct\" CONTENT=\"Velquiront\">\r\n<META NAME=\"wuVersion\" CONTENT=\"0.0\">\r\n";
}

}  // namespace

// Every test builds a fresh host and settings in init. A test may change settings_ before
// MakeForm, because the form receives them when it is built.
class UpdaterWindowTest : public QObject {
  Q_OBJECT

  std::shared_ptr<TwuQtHost> host_;
  std::unique_ptr<TForm18> form_;
  TUpdaterSettings settings_;
  int checks_ = 0;

  // This replaces any earlier form. The OnBeforeGetInfo hook raises checks_ once for each update
  // check the window starts.
  TForm18& MakeForm() {
    form_ = std::make_unique<TForm18>(host_, settings_);
    // Counts the checks the window starts.
    form_->WebUpdater.SetOnBeforeGetInfo([this](wu::TwuWebUpdate&) { ++checks_; });
    return *form_;
  }

  // The activation event goes straight to the form, so no window manager and no visible window are
  // needed.
  static void Activate(TForm18& form) {
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form, &activate);
  }

 private slots:
  // HTTPPort starts as a closed port, so any check fails unless a test points it at a server.
  void init() {
    SetLocale("en_US.UTF-8");
    host_ = std::make_shared<TwuQtHost>();
    settings_ = TUpdaterSettings();
    settings_.InfoPageURL = wu::testing::TestHttpServer::url("/download/velquiront.html");
    settings_.HTTPPort = ClosedPort();
    settings_.TrustedKeys = {u"RWQkey1", u"RWQkey2"};
    checks_ = 0;
  }
  // The form goes before the host it uses. The termination request is cleared only when the host
  // reports one, so the next test starts without it.
  void cleanup() {
    form_.reset();
    const bool terminated = host_->Terminated();
    host_.reset();
    if (terminated) wu::testing::ClearTerminationRequest();
  }

  void TextsFollowTheSystemLanguageBeforeTheWindowIsShown_data() {
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<int>("language");
    QTest::newRow("en") << QByteArray("en_GB.UTF-8") << 0;
    QTest::newRow("ru") << QByteArray("ru_RU.UTF-8") << 1;
    QTest::newRow("es") << QByteArray("es_ES.UTF-8") << 2;
    QTest::newRow("fr") << QByteArray("fr_FR.UTF-8") << 3;
    QTest::newRow("de") << QByteArray("de_DE.UTF-8") << 4;
    QTest::newRow("uk") << QByteArray("uk_UA.UTF-8") << 0;
    QTest::newRow("C") << QByteArray("C") << 0;
  }
  // The language is chosen while the form is built, before it is shown. The title is
  // Entry(language), the label is Entry(5 + language), and ErrorMessage joins Entry(10 + language)
  // and Entry(15 + language) with CRLF.
  void TextsFollowTheSystemLanguageBeforeTheWindowIsShown() {
    QFETCH(QByteArray, lang);
    QFETCH(int, language);
    SetLocale(lang.constData());
    TForm18& form = MakeForm();
    QVERIFY(!form.isVisible());
    QCOMPARE(LanguageIndex, language);
    QCOMPARE(form.windowTitle(), Entry(language));
    QCOMPARE(form.Label1.text(), Entry(5 + language));
    // The label sizes itself to its text, on one line.
    QCOMPARE(form.Label1.size(), form.Label1.sizeHint());
    QVERIFY(!form.Label1.wordWrap());
    QCOMPARE(QString::fromStdU16String(TForm18::ErrorMessage()),
             Entry(10 + language) + "\r\n" + Entry(15 + language));
  }

  // Width and height are fixed by equal minimum and maximum sizes. The window has no close,
  // system-menu, minimize or maximize hints.
  void WindowFollowsItsDefinition() {
    TForm18& form = MakeForm();
    QCOMPARE(form.size(), QSize(491, 77));
    QCOMPARE(form.minimumSize(), QSize(491, 77));
    QCOMPARE(form.maximumSize(), QSize(491, 77));
    QVERIFY(form.isWindow());
    QVERIFY(!(form.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(form.font().pointSize(), 8);
    // Tahoma where this desktop has it, its own sans-serif otherwise.
    QCOMPARE(QFontInfo(form.font()).family() == "Tahoma", QFontDatabase::hasFamily("Tahoma"));
    QCOMPARE(form.Image1.geometry(), QRect(8, 13, 48, 48));
    const QImage picture = form.Image1.pixmap().toImage();
    QCOMPARE(picture.size(), QSize(48, 48));
    QVERIFY(picture.hasAlphaChannel());
    // Pixel (0, 47) is the picture's bottom-left corner.
    QCOMPARE(qAlpha(picture.pixel(0, 47)), 0);  // transparent corner shows the window behind
    QCOMPARE(form.Label1.pos(), QPoint(70, 17));
    QCOMPARE(form.ProgressBar1.geometry(), QRect(70, 42, 405, 17));
    QCOMPARE(form.ProgressBar1.orientation(), Qt::Horizontal);
    QCOMPARE(form.ProgressBar1.Min(), 0);
    QCOMPARE(form.ProgressBar1.Max(), 100);
    QCOMPARE(form.ProgressBar1.Position(), 0);
    QCOMPARE(form.Timer1.interval(), 3000);
    QVERIFY(!form.Timer1.isActive());
    QVERIFY(!form.CheckStarted);
    QCOMPARE(form.InfoPageURL, settings_.InfoPageURL);
  }

  void ComponentCarriesTheWindowsSettings() {
    const wu::TwuWebUpdate& c = MakeForm().WebUpdater;
    QCOMPARE(c.ProductInfo().URL(), u"http://");
    QCOMPARE(c.ProductInfo().Version(), u"0.0");
    QCOMPARE(c.ProductInfo().VersionFormat(), wu::vfString);
    QCOMPARE(c.Options().Bits(), 7);
    QCOMPARE(c.HTTPPort(), settings_.HTTPPort);
    QCOMPARE(c.TrustedKeys(), (std::vector<std::u16string>{u"RWQkey1", u"RWQkey2"}));
    QCOMPARE(c.TagInfo().ProductName(), u"wuProduct");
    QCOMPARE(c.InfoCaption().CheckForUpdate(), u"C&heck for updates in the future");
    QVERIFY(c.UserName().empty() && c.Password().empty() && c.TargetFolder().empty());
    // Handlers exist for exactly these four events, and the other four are left empty.
    QVERIFY(c.OnUpdateAvailable() && c.OnBeforeShowInfo() && c.OnDownload() && c.OnDownloadError());
    QVERIFY(!c.OnNoUpdateFound() && !c.OnCannotExecute() && !c.OnAfterShowInfo() && !c.OnClientFileExists());
  }

  // BeforeShowInfo turns showing off and leaves the check flag alone. UpdateAvailable agrees even
  // when both versions are equal.
  void HandlersSuppressTheDialogAndAlwaysAgree() {
    TForm18& form = MakeForm();
    bool show = true, check = false;
    form.WebUpdater.OnBeforeShowInfo()(form.WebUpdater, show, check);
    QVERIFY(!show);
    QVERIFY(!check);  // left as it came
    bool can_update = false;
    form.WebUpdater.OnUpdateAvailable()(form.WebUpdater, u"0.0", u"0.0", can_update);
    QVERIFY(can_update);
  }

  // Position is the downloaded count capped at the total. For example, 1025 of 2050 gives a
  // half-filled bar, and 1025 of 100 gives position 100, which is full. A total of 0 keeps Max()
  // at 0, but the widget itself still shows a range with maximum above minimum.
  void ProgressBarFollowsEveryTransfer_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("downloaded");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("filled");
    QTest::newRow("half") << 2050 << 1025 << 1025 << 0.5;
    QTest::newRow("done") << 3000 << 3000 << 3000 << 1.0;
    QTest::newRow("total 0 stays empty") << 0 << 0 << 0 << 0.0;
    QTest::newRow("total 0 with bytes stays empty") << 0 << 1025 << 0 << 0.0;
    QTest::newRow("more than total shows full") << 100 << 1025 << 100 << 1.0;
  }
  void ProgressBarFollowsEveryTransfer() {
    QFETCH(int, total);
    QFETCH(int, downloaded);
    QFETCH(int, position);
    QFETCH(double, filled);
    TForm18& form = MakeForm();
    // The earlier transfer checks that each call replaces the values, and that a total of 0 after
    // it still empties the bar.
    form.WebUpdater.OnDownload()(form.WebUpdater, 500, 400);  // an earlier transfer
    form.WebUpdater.OnDownload()(form.WebUpdater, total, downloaded);
    QCOMPARE(form.ProgressBar1.Max(), total);
    QCOMPARE(form.ProgressBar1.Position(), position);
    // What the bar shows: never the animated "busy" state, filled to the expected share.
    const QProgressBar& shown = form.ProgressBar1;
    QVERIFY(shown.maximum() > shown.minimum());
    QCOMPARE(double(shown.value() - shown.minimum()) / (shown.maximum() - shown.minimum()), filled);
  }

  // The bar fills its style option by itself; it must draw exactly as Qt's own bar does.
  void ProgressBarDrawsAsQtsOwn_data() {
    QTest::addColumn<bool>("text_visible");
    QTest::addColumn<int>("position");
    QTest::newRow("no text") << false << 1025;
    QTest::newRow("text") << true << 1025;
    QTest::newRow("text, full") << true << 3000;
  }
  void ProgressBarDrawsAsQtsOwn() {
    QFETCH(bool, text_visible);
    QFETCH(int, position);
    TProgressBar bar;
    QProgressBar plain;
    for (QProgressBar* shown : {static_cast<QProgressBar*>(&bar), &plain}) {
      shown->resize(405, 17);
      shown->setTextVisible(text_visible);
    }
    bar.SetMax(3000);
    bar.SetPosition(position);
    plain.setRange(0, 3000);
    plain.setValue(position);
    // The two widgets have the same size, range and value, and their grabbed pixels must be
    // identical.
    QCOMPARE(bar.grab().toImage(), plain.grab().toImage());
  }

  void NegativeTotalIsRefusedIntoTheTransfer() {
    TForm18& form = MakeForm();
    form.WebUpdater.OnDownload()(form.WebUpdater, 100, 40);
    // The refused call leaves Max 100 and Position 40 from the previous transfer.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, form.WebUpdater.OnDownload()(form.WebUpdater, -1, 0));
    QCOMPARE(form.ProgressBar1.Max(), 100);
    QCOMPARE(form.ProgressBar1.Position(), 40);
  }

  void OnlyAnActivationStartsTheCountdown() {
    TForm18& form = MakeForm();
    // The wait lets queued events run, and even then building the form alone starts nothing.
    QTest::qWait(50);
    QVERIFY(!form.Timer1.isActive());
    Activate(form);
    QVERIFY(form.Timer1.isActive());
  }

  void ShowingTheWindowActivatesIt() {
    TForm18& form = MakeForm();
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Timer1.isActive(), 20000);
  }

  void ActivationsDuringTheCountdownNeitherRestartNorAddOne() {
    TForm18& form = MakeForm();
    Activate(form);
    QTest::qWait(60);
    // Taken after 60 ms, this is already below 3000, and later activations must not raise it.
    const int before = form.Timer1.remainingTime();
    Activate(form);
    Activate(form);
    QVERIFY(form.Timer1.isActive());
    QVERIFY2(form.Timer1.remainingTime() <= before, "a later activation restarted the countdown");
    QVERIFY(before < 3000);
  }

  void TheCheckStartsOnceTheDelayAfterTheFirstActivation() {
    settings_.CheckDelay = std::chrono::milliseconds(300);
    TForm18& form = MakeForm();
    wu::Text url, version;
    form.WebUpdater.SetOnAfterGetInfo([&](wu::TwuWebUpdate& c) {
      url = c.ProductInfo().URL();
      version = c.ProductInfo().Version();
    });
    // The page is not reachable; its failures are only counted here, without the error box.
    form.WebUpdater.SetOnDownloadError([](wu::TwuWebUpdate&) {});
    QElapsedTimer since_activation;
    since_activation.start();
    Activate(form);
    // The second activation comes 100 ms into the 300 ms countdown.
    QTest::qWait(100);
    Activate(form);  // neither restarts nor adds a countdown
    QTRY_COMPARE_WITH_TIMEOUT(checks_, 1, 20000);
    QVERIFY(since_activation.elapsed() >= 300);
    QVERIFY(form.CheckStarted);
    QVERIFY(!form.Timer1.isActive());
    QCOMPARE(url, settings_.InfoPageURL);
    QCOMPARE(version, u"0.0");

    // A later activation turns the timer on; when it fires it only turns itself off again.
    Activate(form);
    QVERIFY(form.Timer1.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!form.Timer1.isActive(), 20000);
    // 400 ms is longer than the 300 ms delay, so a second check would have started by now.
    QTest::qWait(400);
    QCOMPARE(checks_, 1);
  }

  void ErrorBoxIsShownOnceAndEndsTheProgram_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("OK") << "ok";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("closed") << "close";
  }
  void ErrorBoxIsShownOnceAndEndsTheProgram() {
    QFETCH(QString, answer);
    // French is language 3, so the box text is Entry(13) and Entry(18) joined by a bare LF.
    SetLocale("fr_FR.UTF-8");
    TForm18& form = MakeForm();
    int boxes = 0;
    wu::testing::WhenModal<QMessageBox>([&](QMessageBox& box) {
      ++boxes;
      QCOMPARE(box.windowTitle(), QStringLiteral("Error"));
      QCOMPARE(box.icon(), QMessageBox::Critical);
      QCOMPARE(box.text(), Entry(13) + "\n" + Entry(18));
      QCOMPARE(box.buttons().size(), 1);
      QCOMPARE(box.buttons().front()->text(), QStringLiteral("OK"));
      QCOMPARE(box.defaultButton(), box.button(QMessageBox::Ok));
      QVERIFY(box.parent() == nullptr);
      if (answer == "ok") box.button(QMessageBox::Ok)->click();
      if (answer == "enter") QTest::keyClick(&box, Qt::Key_Return);
      if (answer == "escape") QTest::keyClick(&box, Qt::Key_Escape);
      if (answer == "close") box.close();
    });
    // An unreadable page reports its failure twice in one check.
    form.WebUpdater.OnDownloadError()(form.WebUpdater);
    QVERIFY(host_->Terminated());
    QElapsedTimer second;
    second.start();
    // After termination, the second report returns quickly without opening another box.
    form.WebUpdater.OnDownloadError()(form.WebUpdater);
    QVERIFY(second.elapsed() < 5000);
    QCOMPARE(boxes, 1);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void ClosingTheWindowWhileTheBoxIsOpenClosesTheBox() {
    TForm18& form = MakeForm();
    form.show();
    // The form closes while the box is modal, and the box has to go with it.
    wu::testing::WhenModal<QMessageBox>([&](QMessageBox&) { form.close(); });
    form.WebUpdater.OnDownloadError()(form.WebUpdater);
    QVERIFY(host_->Terminated());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void ClosingTheWindowRequestsTermination() {
    TForm18& form = MakeForm();
    form.show();
    QVERIFY(!host_->Terminated());
    // close() returning true means the form accepted closing.
    QVERIFY(form.close());
    QVERIFY(host_->Terminated());
  }

  void TheProgramEndsAfterTheErrorBox() {
    settings_.CheckDelay = std::chrono::milliseconds(50);
    int boxes = 0;
    wu::testing::WhenModal<QMessageBox>([&](QMessageBox& box) {
      ++boxes;
      box.button(QMessageBox::Ok)->click();
    });
    // Nothing listens on the closed port, so the check fails and the box opens once. Clicking OK
    // lets RunUpdater return.
    RunUpdater(settings_);  // returns normally: main() then returns 0
    QCOMPARE(boxes, 1);
    wu::testing::ClearTerminationRequest();
  }

  void WithNothingNewTheProgramRunsUntilItsWindowIsClosed() {
    wu::testing::TestHttpServer site;
    site.Route("/download/velquiront.html", wu::testing::Response::Ok(NoUpdatePage()));
    settings_.HTTPPort = site.port();
    settings_.CheckDelay = std::chrono::milliseconds(50);
    bool idle_window_was_open = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
      // The watcher acts only after the single request has been served and the server is idle.
      if (site.request_count() == 0 || !site.WaitUntilIdle(std::chrono::milliseconds(0))) return;
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TForm18*>(window);
            form && form->isVisible() && !form->WebUpdater.Active()) {
          // The window counts as idle once its check has started and its timer is off. Closing it
          // ends RunUpdater.
          idle_window_was_open = form->CheckStarted && !form->Timer1.isActive();
          watch.stop();
          form->close();
        }
      }
    });
    watch.start(100);
    RunUpdater(settings_);
    QVERIFY(idle_window_was_open);
    QCOMPARE(site.request_count(), std::size_t{1});
    wu::testing::ClearTerminationRequest();
  }
};

// Widgets need an application object, which QTEST_MAIN creates.
QTEST_MAIN(UpdaterWindowTest)
#include "updater_window_test.moc"
