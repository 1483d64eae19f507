/*
 * Turns SIGTERM, SIGINT and SIGHUP into a close of the window: the handler writes one byte into a
 * socket pair, and a notifier on the other end, run by the Qt event loop, drains it and closes the
 * window if it still exists.
 */
#include "updater/close_on_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <system_error>

namespace updater {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end is used from the signal handler, so it must be a plain global.
int g_signal_pipe[2] = {-1, -1};

extern "C" void OnSignal(int /*signal*/) {
  const char byte = 1;
  // The socket is non-blocking, so a full buffer makes this write fail instead of blocking inside
  // the handler.
  [[maybe_unused]] const ssize_t written = ::write(g_signal_pipe[1], &byte, 1);
}

}  // namespace

TCloseOnSignals::TCloseOnSignals(QWidget& window) : window_(&window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signal_pipe) != 0)
    throw std::system_error(errno, std::generic_category(), "socketpair");
  notifier_ = std::make_unique<QSocketNotifier>(g_signal_pipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (::read(g_signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (window_) window_->close();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TCloseOnSignals::~TCloseOnSignals() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // Handlers go back to the default before the descriptors are closed, so no late signal writes to
  // a closed descriptor.
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
  notifier_.reset();
  ::close(g_signal_pipe[0]);
  ::close(g_signal_pipe[1]);
  g_signal_pipe[0] = g_signal_pipe[1] = -1;
}

}  // namespace updater
