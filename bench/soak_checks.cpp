// Runs many update checks in one process against a local server and compares the process's open
// descriptors, resident memory and heap in use after the first checks with those at the end.
//
//   soak_checks PORT FOLDER [CHECKS] [WARM_UP]
//
// Checks alternate between /current.html (the installed version is the newest: no download)
// and /newer.html (a newer version whose update file is downloaded into FOLDER and then refused,
// since no publisher is trusted). Every check uses a component of its own, so the component's
// whole life is part of each round. Exit status 0 when the descriptors are the same and memory
// stays within the tolerances printed; 1 otherwise; 2 when a check did not go as expected.
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "update_engine/model/wu_web_update.h"
#include "update_engine/text/utf.h"

namespace {

// Heap in use is exact when the allocator keeps no per-thread cache (bench/soak turns it off),
// so it must not grow at all. RSS counts touched pages, and the allocator may keep or return the
// top of its heap between the samples; that noise stays far below 512 KiB, while a leak of even
// 64 bytes per check would add over 600 KiB in 9,900 checks.
constexpr long kRssToleranceKiB = 512;
constexpr long kHeapToleranceBytes = 0;

struct Sample {
  int descriptors = 0;
  long rss_kib = 0;
  long heap_bytes = 0;
};

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count - 1;  // the iterator's own descriptor
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

Sample Take() {
  const struct mallinfo2 heap = mallinfo2();
  return {OpenDescriptors(), ResidentKiB(), static_cast<long>(heap.uordblks + heap.hblkhd)};
}

void Print(const char* when, int checks, const Sample& s) {
  std::printf("%-6s after %5d checks: %3d descriptors, RSS %6ld KiB, heap in use %9ld bytes\n", when, checks,
              s.descriptors, s.rss_kib, s.heap_bytes);
}

// One check; true when it ended as a check of that page must.
bool RunCheck(std::uint16_t port, const wu::Text& folder, bool with_download) {
  wu::TwuWebUpdate component;  // headless host: no dialog, nothing shown
  component.SetHTTPPort(port);
  component.ProductInfo().SetURL(with_download ? u"http://127.0.0.1/newer.html"
                                               : u"http://127.0.0.1/current.html");
  component.ProductInfo().SetVersion(u"1.0");
  component.SetTargetFolder(folder);
  component.SetOptions({wu::uoRunUpdate, wu::uoOverwrite});
  component.SetOnBeforeShowInfo([](wu::TwuWebUpdate&, bool& show_info, bool&) { show_info = false; });
  int cannot_execute = 0;
  component.SetOnCannotExecute([&](wu::TwuWebUpdate&) { ++cannot_execute; });

  const bool downloaded = component.CheckForAnUpdate();
  // Without a trusted publisher a downloaded file is never started.
  return with_download ? downloaded && cannot_execute == 1 : !downloaded && component.DownloadResult();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PORT FOLDER [CHECKS] [WARM_UP]\n", argv[0]);
    return 2;
  }
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  std::string folder = argv[2];
  if (!folder.ends_with('/')) folder += '/';
  const int checks = argc > 3 ? std::atoi(argv[3]) : 10000;
  const int warm_up = argc > 4 ? std::atoi(argv[4]) : 100;
  if (checks <= warm_up || warm_up <= 0) {
    std::fprintf(stderr, "CHECKS must exceed WARM_UP, and both be positive\n");
    return 2;
  }

  Sample first;
  for (int i = 1; i <= checks; ++i) {
    if (!RunCheck(port, wu::FromUtf8(folder), i % 2 == 0)) {
      std::fprintf(stderr, "check %d did not end as expected\n", i);
      return 2;
    }
    if (i == warm_up) first = Take();
  }
  const Sample last = Take();
  // Printed only now: the first output allocates stdout's buffer.
  Print("first", warm_up, first);
  Print("last", checks, last);

  const long rss_growth = last.rss_kib - first.rss_kib;
  const long heap_growth = last.heap_bytes - first.heap_bytes;
  std::printf("growth: %d descriptors, RSS %+ld KiB (tolerance %ld), heap %+ld bytes (tolerance %ld)\n",
              last.descriptors - first.descriptors, rss_growth, kRssToleranceKiB, heap_growth,
              kHeapToleranceBytes);
  const bool steady = last.descriptors == first.descriptors && rss_growth <= kRssToleranceKiB &&
                      heap_growth <= kHeapToleranceBytes;
  std::printf("%s\n", steady ? "steady" : "NOT STEADY");
  return steady ? 0 : 1;
}
