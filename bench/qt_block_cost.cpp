// What the Qt host adds to every block of a transfer, with the updater's window shown
// offscreen: the processing of the (idle) event queue, the window's OnDownload handler moving
// the progress bar, and both together as the transfer runs them. One plain system call is
// measured beside them for scale, since every pass of the event loop polls once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdint>
#include <memory>

#include "update_engine_qt/wu_qt_host.h"
#include "updater/update.h"

namespace {

constexpr std::int32_t kTotal = 256 << 20;
constexpr std::int32_t kBlock = 1025;

// Downloaded counts of successive blocks, starting over at the end of the file.
class BlockCounter {
 public:
  std::int32_t Next() {
    downloaded_ = downloaded_ + kBlock > kTotal ? kBlock : downloaded_ + kBlock;
    return downloaded_;
  }

 private:
  std::int32_t downloaded_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  auto host = std::make_shared<wu::TwuQtHost>();
  updater::TUpdaterSettings settings;
  settings.CheckDelay = std::chrono::hours(24);  // no check starts while this runs
  updater::TForm18 form(host, settings);
  form.show();
  QCoreApplication::processEvents();

  benchmark::RegisterBenchmark("SystemCall", [](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(::getppid());
  });
  benchmark::RegisterBenchmark("ProcessMessages", [&host](benchmark::State& state) {
    for (auto _ : state) host->ProcessMessages();
  });
  benchmark::RegisterBenchmark("OnDownloadHandler", [&form](benchmark::State& state) {
    BlockCounter blocks;
    for (auto _ : state) form.WebUpdaterDownload(form.WebUpdater, kTotal, blocks.Next());
  });
  benchmark::RegisterBenchmark("Block", [&form, &host](benchmark::State& state) {
    BlockCounter blocks;
    for (auto _ : state) {
      form.WebUpdaterDownload(form.WebUpdater, kTotal, blocks.Next());
      host->ProcessMessages();
    }
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
