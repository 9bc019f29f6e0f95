#pragma once
// ending: the ways the game is ended from outside, and what it puts back on each.
//
// SIGTERM, SIGINT and SIGHUP ask the game to quit, as the window's close does, where a loop of the game hears
// the request (the launcher, the game window); a second one, or one while a loop that hears none runs (the
// message window), ends the game at once by the signal; a process forked while such a loop runs (the message
// window's own) ends with the game, however the game ends. Every other signal that would end the process
// (SIGSEGV, SIGABRT, SIGQUIT, SIGBUS, ...) has the keeper put the display modes back first and then takes its
// own course: a core, an exit status by the signal. A lost connection to the display ends the game with one
// line on stderr and exit status 1, without another call to the display; so do an X error on the game's own
// windows as the server tears down, and a Wayland compositor's going; so does a crash that the loss set off in
// a library (Mesa's GLX dereferences the replies a dead connection never gave).
// What it does not: SIGKILL, which only the keeper outlives.

struct SDL_Window;

// Installs the handlers. Call once SDL has started: SDL's own SIGTERM handler, which turns the signal into a
// quit event its loops see, is what a first request is handed to.
void installEndings();
// Tells the handlers which connection a window's display is, so that a crash can tell a lost display from
// its own fault. Call for each window created (SDL has one connection for all of them).
void watchDisplayOf(SDL_Window* window);
// Where SDL reports a quit request: ends the game as a lost display when the request is the Wayland
// compositor's going, and returns otherwise.
void endIfDisplayLost();
// Before a loop that hears no quit request. False when one has come already: the caller skips the loop.
bool beginDeafWait();
// After that loop.
void endDeafWait();
