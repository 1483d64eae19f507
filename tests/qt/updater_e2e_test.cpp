// The updater program itself, end to end: a virtual X display without a window manager, the
// vendor's site on a loopback server (reached through the proxy variables, since the program's
// host and port are fixed when it is built), and the program watched and driven from outside.
#include <sys/prctl.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/qt/x11_windows.h"
#include "tests/support/fixtures.h"
#include "tests/support/test_http_server.h"

using namespace std::chrono_literals;
using wu::testing::Response;
using wu::testing::TestHttpServer;

namespace {

// The program under test was built for this host, port 80 and the fixtures' publisher key.
const std::string kSite = "http://" WU_E2E_INFO_HOST;
const std::string kPagePath = "/download/velquiront.html";

std::string Page(const std::string& version) {
  return "<HTML><HEAD>\r\n"
         "<META NAME=\"wuProduct\" CONTENT=\"Velquiront\">\r\n"
         "<META NAME=\"wuVersion\" CONTENT=\"" +
         version +
         "\">\r\n"
         "<META NAME=\"wuDownload\" CONTENT=\"" +
         kSite +
         "/files/update.sh\">\r\n"
         "<META NAME=\"wuClientSideName\" CONTENT=\"update.sh\">\r\n"
         "<META NAME=\"wuRunParameters\" CONTENT=\"--quiet 'two words'\">\r\n"
         "</HEAD><BODY>Release notes</BODY></HTML>\r\n";
}

// A port on 127.0.0.1 where nothing listens.
std::uint16_t ClosedPort() {
  auto probe = std::make_unique<TestHttpServer>();
  const std::uint16_t port = probe->port();
  probe.reset();
  return port;
}

}  // namespace

class UpdaterEndToEndTest : public QObject {
  Q_OBJECT

  QProcess xvfb_;
  QTemporaryDir home_;
  std::unique_ptr<wu::testing::X11Display> display_;

  QProcess* Start(std::uint16_t proxy_port, const QString& lang = "en_US.UTF-8") {
    auto* updater = new QProcess(this);
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
    env.insert("HOME", home_.path());
    env.insert("XDG_RUNTIME_DIR", home_.path());
    env.insert("TMPDIR", home_.path());
    env.insert("LANG", lang);
    env.insert("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy_port));
    updater->setProcessEnvironment(env);
    updater->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    updater->start(QStringLiteral(WU_E2E_UPDATER), {});
    if (!updater->waitForStarted(30000)) qFatal("the updater did not start");
    return updater;
  }

  std::optional<wu::testing::X11WindowId> WindowOf(QProcess& updater, const std::string& title,
                                                   std::chrono::milliseconds limit = 30s) {
    return display_->FindWindow(static_cast<long>(updater.processId()), title, limit);
  }

  static void ExpectNormalEndWithZero(QProcess& updater) {
    QVERIFY2(updater.state() == QProcess::NotRunning || updater.waitForFinished(60000),
             "the updater did not end");
    QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
    QCOMPARE(updater.exitCode(), 0);
  }

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    // A display of our own, without a window manager: nothing activates windows but the
    // program itself. Xvfb picks a free display number and writes it to its standard output.
    // The display ends with the test, even when the test itself is killed.
    xvfb_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    xvfb_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
    QVERIFY2(xvfb_.waitForStarted(30000), "Xvfb is not installed");
    QByteArray display;
    while (!display.contains('\n')) {
      QVERIFY2(xvfb_.waitForReadyRead(30000), "Xvfb did not report its display");
      display += xvfb_.readAllStandardOutput();
    }
    qputenv("DISPLAY", ":" + display.trimmed());
    display_ = std::make_unique<wu::testing::X11Display>();
  }
  void cleanupTestCase() {
    display_.reset();
    xvfb_.terminate();
    xvfb_.waitForFinished(30000);
  }

  void ANewerVersionIsDownloadedVerifiedAndStarted() {
    TestHttpServer site;
    site.Route(kSite + kPagePath, Response::Ok(Page("1.0")));
    site.Route(kSite + "/files/update.sh",
               Response::Ok(wu::testing::ReadFileBytes(wu::testing::FixturePath("minisign/update.sh"))));
    site.Route(
        kSite + "/files/update.sh.minisig",
        Response::Ok(wu::testing::ReadFileBytes(wu::testing::FixturePath("minisign/update.sh.minisig"))));
    QProcess* updater = Start(site.port());
    QVERIFY(WindowOf(*updater, "Update software"));
    ExpectNormalEndWithZero(*updater);

    const std::filesystem::path started = home_.filePath("update.sh.args").toStdString();
    QVERIFY2(wu::testing::AwaitFile(started), "the update was not started");
    QCOMPARE(wu::testing::ReadFileBytes(started), std::string("--quiet\0two words\0", 18));
    QStringList targets;
    for (const auto& request : site.requests()) targets << QString::fromStdString(request.target);
    QCOMPARE(targets, QStringList({QString::fromStdString(kSite + kPagePath),
                                   QString::fromStdString(kSite + "/files/update.sh"),
                                   QString::fromStdString(kSite + "/files/update.sh.minisig")}));
  }

  void AnUnreachablePageGivesOneErrorBox() {
    QProcess* updater = Start(ClosedPort(), "de_DE.UTF-8");
    QVERIFY(WindowOf(*updater, "Software-Aktualisierung"));
    const auto box = WindowOf(*updater, "Error");
    QVERIFY2(box, "no error box");
    QCOMPARE(display_->CountWindows("Error"), std::size_t{1});
    display_->CloseWindow(*box);
    // After the answer the program ends without showing another box.
    QElapsedTimer limit;
    limit.start();
    while (!updater->waitForFinished(50)) {
      const auto shown = WindowOf(*updater, "Error", 0ms);
      QVERIFY2(!shown || *shown == *box, "a second error box");
      QVERIFY2(limit.elapsed() < 60000, "the updater did not end");
    }
    ExpectNormalEndWithZero(*updater);
  }

  void NoNewerVersionLeavesTheWindowOpenUntilItIsClosed() {
    TestHttpServer site;
    site.Route(kSite + kPagePath, Response::Ok(Page("0.0")));
    QProcess* updater = Start(site.port());
    const auto window = WindowOf(*updater, "Update software");
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(site.request_count(), std::size_t{1}, 30000);
    QVERIFY(site.WaitUntilIdle());
    QVERIFY(!updater->waitForFinished(1500));  // the check is over; the window stays
    QVERIFY(WindowOf(*updater, "Update software", 0ms));
    QVERIFY(!WindowOf(*updater, "Error", 0ms));
    display_->CloseWindow(*window);
    ExpectNormalEndWithZero(*updater);
    QCOMPARE(site.request_count(), std::size_t{1});
  }

  void ClosingTheWindowBeforeTheCheckEndsTheProgramWithoutOne() {
    TestHttpServer site;
    site.Route(kSite + kPagePath, Response::Ok(Page("1.0")));
    QProcess* updater = Start(site.port(), "fr_FR.UTF-8");
    const auto window = WindowOf(*updater, "Mise à jour logicielle");
    QVERIFY(window);
    display_->CloseWindow(*window);
    ExpectNormalEndWithZero(*updater);
    QCOMPARE(site.request_count(), std::size_t{0});
  }

  void TerminationSignalsCloseTheWindow() {
    QProcess* updater = Start(ClosedPort());
    QVERIFY(WindowOf(*updater, "Update software"));
    updater->terminate();  // SIGTERM, as a session that ends sends it
    ExpectNormalEndWithZero(*updater);
  }
};

QTEST_GUILESS_MAIN(UpdaterEndToEndTest)
#include "updater_e2e_test.moc"
