#pragma once
// setup: the launcher shown before the game window.

// Lets the player choose the settings; true when the game is to run with them, false when cancelled.
// Until the launcher exists it keeps the start-up settings and answers "run".
bool runSetup();
