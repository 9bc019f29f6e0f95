// The game window brought to the front by the tokens of the program that started the game.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "activation.h"
#include "layer.h"
#include "platform.h"

namespace {
bool listening;       // standard input carries tokens and has not ended; set by takeActivationTokens
TokenLines lines;     // what standard input has brought so far
std::string pending;  // the newest token not yet used: the window may not show yet

// What has come on standard input, never waiting: a turn reads at most one buffer, so a flood costs no frame.
void readInput() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return;
  if (input.revents & POLLNVAL) {
    listening = false;
    return;
  }
  char bytes[4096];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    // The sender has gone (or the input is no pipe to read): nothing more will come.
    listening = false;
    return;
  }
  if (lines.feed(bytes, static_cast<std::size_t>(count))) pending = lines.take();
}
}  // namespace

void takeActivationTokens(bool fromInput) {
  if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) {
    TokenLines start;
    start.feed(token, std::strlen(token));
    start.feed("\n", 1);
    pending = start.take();
    unsetenv("XDG_ACTIVATION_TOKEN");
  }
  listening = fromInput;
}

void applyActivationTokens() {
  if (listening) readInput();
  if (!pending.empty() && activateGameWindow(pending)) pending.clear();
}
