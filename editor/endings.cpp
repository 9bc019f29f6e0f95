#include "endings.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int caught[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t deadline = 0;
volatile sig_atomic_t seen = 0;

// Only what a handler may do: one byte into the pipe, and the alarm that ends a loop that never reads it.
void onSignal(int signal) {
  const int saved = errno;
  if (!seen && deadline > 0) ::alarm(static_cast<unsigned>(deadline));
  seen = 1;
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (writeEnd >= 0) (void)!::write(writeEnd, &byte, 1);
  errno = saved;
}

}  // namespace

EndingSignals::EndingSignals(unsigned deadlineSeconds, QObject* parent) : QObject(parent) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  writeEnd = pipe_[1];
  deadline = static_cast<sig_atomic_t>(deadlineSeconds);
  seen = 0;
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    unsigned char bytes[16];
    ssize_t n;
    while ((n = ::read(pipe_[0], bytes, sizeof bytes)) > 0)
      for (ssize_t i = 0; i < n; ++i) emit arrived(bytes[i]);
  });
  // The deadline's alarm ends the process, even where the editor was started with it ignored.
  if (deadlineSeconds > 0) std::signal(SIGALRM, SIG_DFL);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(caught); ++i) {
    ::sigaction(caught[i], nullptr, &earlier_[i]);
    if (earlier_[i].sa_handler != SIG_IGN) ::sigaction(caught[i], &action, nullptr);
  }
}

EndingSignals::~EndingSignals() {
  if (notifier_)
    for (std::size_t i = 0; i < std::size(caught); ++i) ::sigaction(caught[i], &earlier_[i], nullptr);
  ::alarm(0);
  writeEnd = -1;
  delete notifier_;
  for (const int fd : pipe_)
    if (fd >= 0) ::close(fd);
}
