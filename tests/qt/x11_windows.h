// Client windows of the X display named by DISPLAY, seen and driven from outside the
// program that owns them, as a window manager or a user would.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace wu::testing {

using X11WindowId = unsigned long;

// A mapped top-level window titled Title, waiting up to Timeout for one to appear.
std::optional<X11WindowId> FindX11Window(const std::string& title, std::chrono::milliseconds timeout);
// A mapped top-level window of process Pid (by _NET_WM_PID) titled Title, or with any title
// when Title is empty; waits up to Timeout for one to appear.
std::optional<X11WindowId> FindX11WindowOf(long pid, const std::string& title,
                                           std::chrono::milliseconds timeout);
// How many mapped top-level windows are titled Title now.
std::size_t CountX11Windows(const std::string& title);
// The window manager's frame around Window (Window itself when it has none).
X11WindowId X11FrameOf(X11WindowId window);
// Asks the window to close (WM_DELETE_WINDOW), as a window manager's close button does.
void CloseX11Window(X11WindowId window);

}  // namespace wu::testing
