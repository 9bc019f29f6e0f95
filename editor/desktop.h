// The editor's dealings with the rest of the desktop's windows.
#pragma once

#include <QtGlobal>

// Asks the window manager to bring the top-level window of process `pid` to the front and give it the
// keyboard, as a task bar does. False when no such window is known (or the desktop is not X11).
bool bringWindowOfProcessToFront(qint64 pid);
