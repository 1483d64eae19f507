/*
 * Implements X11Display over one Xlib connection. Lookups walk the window tree down from the root
 * until they reach a viewable window that carries _NET_WM_PID, then filter it by process id and by
 * the UTF-8 title in _NET_WM_NAME. FindWindow repeats that walk until a match appears or time runs
 * out, and CountWindows runs it once. FrameOf climbs parents up to the child of the root, and
 * CloseWindow sends a WM_PROTOCOLS client message and flushes it. The constructor installs an
 * error handler that ignores all X errors, so requests about windows that have vanished just fail.
 */
#include "tests/qt/x11_windows.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on

#include <stdexcept>
#include <thread>
#include <vector>

namespace wu::testing {
namespace {

// Windows come and go while they are looked at; a request about one that is gone fails, and
// that failure must not end the process (Xlib's default handler would).
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The length argument counts 32-bit units, so at most 4096 bytes are read and longer titles are
// cut. A window without the property, or with one whose type is not UTF8_STRING, yields an empty
// string.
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

// Returns 0 when the window has no usable _NET_WM_PID; callers treat 0 as "not a client window".
long ProcessId(Display* display, Window window) {
  const Atom net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &remaining, &data) == Success &&
      data != nullptr) {
    // Xlib hands back format-32 data as an array of C long, whatever the width of long, which is
    // why the value is read as a long and not as a 32-bit integer.
    if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// Visible client windows with the title (any when empty) of the process (any when 0), at any
// depth: a window manager puts each client inside a frame of its own.
void CollectMappedWindows(Display* display, Window parent_window, const std::string& title, long pid,
                          std::vector<Window>& found) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // A failed query, such as on a window destroyed mid-walk, ends this branch quietly; the error
  // handler has already swallowed the X error.
  if (!XQueryTree(display, parent_window, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // An unviewable window is skipped together with its whole subtree.
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
      continue;
    // A window with a pid that fails the title or pid test is still descended into, and so is a
    // window without a pid. A matched window's own children are never searched.
    const long window_pid = ProcessId(display, children[i]);
    if (window_pid != 0 && (pid == 0 || window_pid == pid) &&
        (title.empty() || Title(display, children[i]) == title))
      found.push_back(children[i]);
    else
      CollectMappedWindows(display, children[i], title, pid, found);
  }
  if (children) XFree(children);
}

// XQueryTree lists children bottom-most first, so matches come in stacking order within each
// parent.
std::vector<Window> MappedWindows(Display* display, const std::string& title, long pid) {
  std::vector<Window> found;
  CollectMappedWindows(display, DefaultRootWindow(display), title, pid, found);
  return found;
}

}  // namespace

void X11Display::Closer::operator()(_XDisplay* display) const { XCloseDisplay(display); }

X11Display::X11Display() : display_(XOpenDisplay(nullptr)) {
  if (!display_) throw std::runtime_error("cannot open the X display");
  // The handler is process-wide and stays installed after this object is destroyed.
  XSetErrorHandler(IgnoreErrors);
}

X11Display::~X11Display() = default;

std::optional<X11WindowId> X11Display::FindWindow(long pid, const std::string& title,
                                                  std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::vector<Window> windows = MappedWindows(display_.get(), title, pid);
    if (!windows.empty()) return windows.front();
    // The deadline is checked only after a search, so a zero timeout still gives one full search.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::size_t X11Display::CountWindows(const std::string& title) {
  return MappedWindows(display_.get(), title, 0).size();
}

// For a client C inside frame F, where F is a child of the root: C's parent is F, which is not the
// root, so the walk moves to F. F's parent is the root, so F is returned. A window that is already
// a child of the root is returned as is. If a query fails partway, the original window is
// returned.
X11WindowId X11Display::FrameOf(X11WindowId window) {
  Window current = window;
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_.get(), current, &root, &parent, &children, &count)) return window;
    if (children) XFree(children);
    // Querying the root itself gives parent 0, which stops the climb at the root.
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

void X11Display::CloseWindow(X11WindowId window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, XSendEvent delivers the event to the client that created the window,
  // which is where WM_DELETE_WINDOW must go.
  XSendEvent(display_.get(), window, False, NoEventMask, &event);
  // XSync makes sure the message has left before the command-line tool exits.
  XSync(display_.get(), False);
}

}  // namespace wu::testing
