// Drives top-level windows of an X display from outside, as a window manager or a user would:
// finds a window by its title, closes it (WM_DELETE_WINDOW), and saves a picture of it.
//   wu_x11_window find TITLE [TIMEOUT_MS]   prints the id of a mapped window titled TITLE
//   wu_x11_window find-pid PID [TIMEOUT_MS] prints the id of a mapped window of process PID
//   wu_x11_window count TITLE               prints how many mapped windows are titled TITLE
//   wu_x11_window close ID                  asks the window to close
//   wu_x11_window grab ID FILE.png          saves the window's picture, with its frame if it has one
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tests/qt/x11_windows.h"

namespace {

int Grab(char** argv, unsigned long window, const char* file) {
  int qt_argc = 1;
  QGuiApplication app(qt_argc, argv);
  const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
  return !picture.isNull() && picture.save(QString::fromLocal8Bit(file), "PNG") ? 0 : 1;
}

int Run(int argc, char** argv) {
  using namespace wu::testing;
  const std::string command = argc > 1 ? argv[1] : "";
  const auto timeout = [&] { return std::chrono::milliseconds(argc > 3 ? std::atol(argv[3]) : 10000); };
  X11Display display;
  if ((command == "find" || command == "find-pid") && argc >= 3) {
    const auto window = command == "find" ? display.FindWindow(0, argv[2], timeout())
                                          : display.FindWindow(std::atol(argv[2]), "", timeout());
    if (!window) return 1;
    std::printf("%lu\n", *window);
    return 0;
  }
  if (command == "count" && argc == 3) {
    std::printf("%zu\n", display.CountWindows(argv[2]));
    return 0;
  }
  if (command == "close" && argc == 3) {
    display.CloseWindow(std::strtoul(argv[2], nullptr, 10));
    return 0;
  }
  if (command == "grab" && argc == 4)
    return Grab(argv, display.FrameOf(std::strtoul(argv[2], nullptr, 10)), argv[3]);
  std::fprintf(stderr,
               "usage: wu_x11_window find TITLE [TIMEOUT_MS] | find-pid PID [TIMEOUT_MS] | count TITLE | "
               "close ID | grab ID FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wu_x11_window: %s\n", e.what());
    return 2;
  }
}
