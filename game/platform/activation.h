#pragma once
// activation: handing the keyboard from one Wayland client to another through the compositor's
// xdg_activation_v1 (the editor asks for a token, the game it started shows its window with it), and the
// line reader for the tokens the editor sends a game that already runs. No SDL, no Qt: both programs use it.
//
// What it implements: a token asked for with a surface, a seat and an input serial; activate with a token;
// each on a private event queue, so the caller's own dispatch of the connection is untouched.
// What it does not: anything on X11, which has its own requests; a compositor without the protocol (weston 10)
// gets no request at all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct wl_display;
struct wl_seat;
struct wl_surface;

// A token for the next window to show or be activated, asked for on behalf of surface, which holds the
// keyboard or was clicked in, with the serial of that input on seat; empty when the compositor offers no
// activation or has not answered within waitMilliseconds. Blocks the calling thread for at most that long.
std::string requestActivationToken(wl_display* display, wl_surface* surface, wl_seat* seat, uint32_t serial,
                                   int waitMilliseconds);
// Asks the compositor to bring surface's window to the front with token. False when the compositor offers no
// activation (nothing was asked) or the connection failed; the compositor's yes or no is never told.
bool activateSurface(wl_display* display, wl_surface* surface, const std::string& token);

// The longest token taken: the compositors' own are tens of bytes.
constexpr std::size_t maxActivationToken = 256;
// A byte a token may hold: printable ASCII other than space, so a token is always one line and one word.
constexpr bool isTokenByte(unsigned char byte) { return byte > 0x20 && byte < 0x7F; }
// A whole token as a game takes it from its input.
constexpr bool isActivationToken(std::string_view token) {
  if (token.empty() || token.size() > maxActivationToken) return false;
  for (const char c : token)
    if (!isTokenByte(static_cast<unsigned char>(c))) return false;
  return true;
}

// Tokens, one a line, read from bytes as they come in pieces. A token is 1 to maxActivationToken printable
// ASCII bytes other than space; any other line (empty, too long, with a control or non-ASCII byte) is
// dropped whole, up to its newline, and never taken in part.
class TokenLines {
 public:
  // Takes the next bytes; true when at least one whole token line was among them.
  bool feed(const char* bytes, std::size_t count);
  // The last whole token fed, which is the only one still worth using; empty when none. Clears it.
  std::string take();

 private:
  std::string line_;       // the current line so far, while it can still be a token
  bool dropping_ = false;  // the current line is already refused: skipped up to its newline
  std::string last_;       // the newest whole token not yet taken
};
