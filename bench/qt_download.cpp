// The updater's window with the Qt host, aimed at a given page and starting its check at once:
// bench_qt_download PAGE_URL PORT. The update file lands in the temporary folder ($TMPDIR) and,
// with no trusted key, is never started; the window then ends the program as the updater does.
#include <QApplication>
#include <charconv>
#include <chrono>
#include <iostream>
#include <string_view>

#include "update_engine/text/utf.h"
#include "updater/updater_program.h"
#include "updater/updater_settings.h"

int main(int argc, char* argv[]) {
  std::uint32_t port = 0;
  const std::string_view port_text = argc == 3 ? argv[2] : "";
  const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (argc != 3 || error != std::errc() || end != port_text.data() + port_text.size()) {
    std::cerr << "usage: bench_qt_download PAGE_URL PORT\n";
    return 64;
  }
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  updater::TUpdaterSettings settings;
  settings.InfoPageURL = wu::FromUtf8(argv[1]);
  settings.HTTPPort = port;
  settings.CheckDelay = std::chrono::milliseconds(0);
  updater::RunUpdater(settings);
  return 0;
}
