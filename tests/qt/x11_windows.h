// Client windows of the X display named by DISPLAY, seen and driven from outside the program
// that owns them, as a window manager or a user would.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

struct _XDisplay;

namespace wu::testing {

using X11WindowId = unsigned long;

class X11Display {
 public:
  // One connection for the object's life; throws std::runtime_error when the display cannot
  // be opened. Windows that vanish while they are looked at are passed over.
  X11Display();
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  // A mapped client window of process Pid (by _NET_WM_PID; any process when 0) titled Title
  // (any title when empty); waits up to Timeout for one to appear.
  std::optional<X11WindowId> FindWindow(long pid, const std::string& title,
                                        std::chrono::milliseconds timeout);
  // How many mapped client windows are titled Title now.
  std::size_t CountWindows(const std::string& title);
  // The window manager's frame around Window (Window itself when it has none).
  X11WindowId FrameOf(X11WindowId window);
  // Asks the window to close (WM_DELETE_WINDOW), as a window manager's close button does.
  void CloseWindow(X11WindowId window);

 private:
  struct Closer {
    void operator()(_XDisplay* display) const;
  };
  std::unique_ptr<_XDisplay, Closer> display_;
};

}  // namespace wu::testing
