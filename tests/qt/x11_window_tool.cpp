// Drives top-level windows of an X display from outside, as a window manager or a user would:
// finds a window by its title, closes it (WM_DELETE_WINDOW), and saves a picture of it.
//   wu_x11_window find TITLE [TIMEOUT_MS]   prints the id of a mapped window titled TITLE
//   wu_x11_window count TITLE               prints how many mapped windows are titled TITLE
//   wu_x11_window close ID                  asks the window to close
//   wu_x11_window grab ID FILE.png          saves the window's picture
// Qt first: Xlib's macros (Bool, Status, CursorShape) break Qt's headers.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr OpenDisplay() {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "wu_x11_window: cannot open the display\n");
    std::exit(2);
  }
  return display;
}

std::string Title(Display* display, Window window) {
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                         &remaining, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

std::vector<Window> MappedWindowsTitled(Display* display, const std::string& title) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        Title(display, children[i]) == title)
      found.push_back(children[i]);
  }
  if (children) XFree(children);
  return found;
}

int Find(const std::string& title, long timeout_ms) {
  const DisplayPtr display = OpenDisplay();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const std::vector<Window> windows = MappedWindowsTitled(display.get(), title);
    if (!windows.empty()) {
      std::printf("%lu\n", windows.front());
      return 0;
    }
    if (std::chrono::steady_clock::now() >= deadline) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int Count(const std::string& title) {
  const DisplayPtr display = OpenDisplay();
  std::printf("%zu\n", MappedWindowsTitled(display.get(), title).size());
  return 0;
}

int Close(Window window) {
  const DisplayPtr display = OpenDisplay();
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display.get(), window, False, NoEventMask, &event);
  XSync(display.get(), False);
  return 0;
}

int Grab(int argc, char** argv, Window window, const char* file) {
  int qt_argc = 1;
  QGuiApplication app(qt_argc, argv);
  (void)argc;
  const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
  return !picture.isNull() && picture.save(QString::fromLocal8Bit(file), "PNG") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "find" && argc >= 3) return Find(argv[2], argc > 3 ? std::atol(argv[3]) : 10000);
  if (command == "count" && argc == 3) return Count(argv[2]);
  if (command == "close" && argc == 3) return Close(std::strtoul(argv[2], nullptr, 10));
  if (command == "grab" && argc == 4) return Grab(argc, argv, std::strtoul(argv[2], nullptr, 10), argv[3]);
  std::fprintf(stderr,
               "usage: wu_x11_window find TITLE [TIMEOUT_MS] | count TITLE | close ID | grab ID FILE\n");
  return 2;
}
