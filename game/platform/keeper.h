#pragma once
// keeper: a small process beside the game that puts the screen's display modes back when the game ends with
// them switched, however it ends: a crash, a signal, even SIGKILL, which no handler of the game's sees.
//
// What it implements: the keeper process and the game's side of their talk (one letter a request over a
// socket pair), and the X screen's modes as RandR gives them (keptScreenModes).
// What it does not: the switch itself (the window file asks SDL), anything while the modes are as they were.

#include <memory>

// What the keeper saves and puts back. It runs in the keeper process, never in the game.
class KeptModes {
 public:
  virtual ~KeptModes() = default;
  // Saves the modes as they are now; false when there is nothing to save (no display, no RandR).
  virtual bool save() = 0;
  // Puts the saved modes back where they differ from the screen's now.
  virtual void restore() = 0;
};

// The CRTC configurations and the size of the X screen named by DISPLAY, through a connection of its own
// opened for each save and restore; null when DISPLAY is unset.
std::unique_ptr<KeptModes> keptScreenModes();

// Forks the keeper with modes (the X screen's when null; then only where DISPLAY is set). Call before SDL
// starts and before any thread: the keeper is a copy of this process and lives until the game's end of
// the socket pair closes, in a session of its own, deaf to the terminal's and the group's signals.
// False when there is no keeper.
bool startModeKeeper(std::unique_ptr<KeptModes> modes = nullptr);
// Before a display mode switch: the keeper saves the modes as they are. False when it has none saved. The game
// puts them back itself on its ordinary ways out; the keeper then finds nothing changed and leaves them be.
bool keeperSaveModes();
// The keeper restores the saved modes now; returns once it has, or after waitMilliseconds. Async-signal-safe,
// for the handlers that end the game; does nothing when no modes are saved.
void keeperRestoreNow(int waitMilliseconds);
// In a process forked from the game that is not the game (a message window's): lets go of the game's end
// without a word to the keeper, which then ends with the game alone. Async-signal-safe.
void keeperLetGo();
// Closes the game's end: the keeper restores what is still saved and ends; returns its wait status, or -1
// without a keeper. The game never calls it (its end closes the socket); tests do.
int stopModeKeeper();
