// The editor's dealings with the rest of the desktop's windows.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class QWindow;

// Asks the window manager to bring the top-level window of process `pid` to the front and give it the
// keyboard, as a task bar does. False when no such window is known (or the desktop is not X11).
bool bringWindowOfProcessToFront(qint64 pid);

// The editor runs as a Wayland client, where only the compositor gives another program's window the keyboard.
bool onWayland();
// A Wayland activation token for another program's window, asked for on behalf of `window` with the
// editor's last input (the key or click that asked for it). Empty where the editor is no Wayland client,
// the compositor offers no activation or gives no token within a second.
QByteArray activationTokenFor(QWindow* window);
