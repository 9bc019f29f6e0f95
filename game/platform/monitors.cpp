// The desktop the game's windows go on: its monitors, the pointer and the screen's resolution. On X11 these come
// from the X server itself, since SDL sees one display per output and misses monitors that share one (RandR 1.5
// monitors, as `xrandr --setmonitor` makes them and a wide screen split in two shows them).
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "layer.h"

namespace {
// The resolution the desktop asks of its programs (Xft.dpi), else the one the screen's physical size gives.
double xDpi(Display* display) {
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase database = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value{};
      double dpi = 0;
      if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) dpi = std::atof(value.addr);
      XrmDestroyDatabase(database);
      if (dpi > 0) return dpi;
    }
  }
  const int screen = DefaultScreen(display);
  const int millimetres = DisplayWidthMM(display, screen);
  return millimetres > 0 ? DisplayWidth(display, screen) * 25.4 / millimetres : 0;
}

bool readX11(Desktop& desktop) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  Display* display = XOpenDisplay(name);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  desktop.dpi = xDpi(display);
  int event = 0, error = 0, major = 0, minor = 0;
  if (XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
      major * 100 + minor >= 105) {
    int count = 0;
    if (XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count)) {
      for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors[i];
        desktop.monitors.push_back({m.x, m.y, m.width, m.height, m.primary != 0});
      }
      XRRFreeMonitors(monitors);
    }
  }
  Window rootBack = 0, child = 0;
  int x = 0, y = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  if (XQueryPointer(display, root, &rootBack, &child, &x, &y, &windowX, &windowY, &buttons)) {
    desktop.pointerKnown = true;
    desktop.pointerX = x;
    desktop.pointerY = y;
  }
  XCloseDisplay(display);
  return true;
}
}  // namespace

Desktop readDesktop() {
  Desktop desktop;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver && SDL_strcmp(driver, "x11") == 0;
  if (x11 && readX11(desktop) && !desktop.monitors.empty()) return desktop;
  // Elsewhere SDL's displays are the monitors; the first is the primary one.
  desktop.monitors.clear();
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    desktop.monitors.push_back({bounds.x, bounds.y, bounds.w, bounds.h, i == 0});
  }
  // A Wayland compositor scales its windows by the output's own scale; the launcher's window takes that, not the
  // resolution, which would scale it twice.
  const bool scaledByCompositor = driver && SDL_strcmp(driver, "wayland") == 0;
  if (desktop.dpi <= 0 && !scaledByCompositor) {
    float diagonal = 0, horizontal = 0;
    if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, nullptr) == 0) desktop.dpi = horizontal;
  }
  if (!desktop.pointerKnown) {
    SDL_GetGlobalMouseState(&desktop.pointerX, &desktop.pointerY);
    desktop.pointerKnown = SDL_strcmp(driver ? driver : "", "wayland") != 0;
  }
  return desktop;
}

int launcherScale(double dpi) { return std::clamp(static_cast<int>(std::floor(dpi / 96 + 0.5)), 1, 4); }

int fittingScale(int scale, const Monitor& monitor, int width, int height) {
  while (scale > 1 && (width * scale > monitor.w || height * scale > monitor.h)) --scale;
  return std::max(scale, 1);
}

Monitor monitorFor(const Desktop& desktop) {
  if (desktop.monitors.empty()) return Monitor{};
  if (desktop.pointerKnown) {
    for (const Monitor& m : desktop.monitors) {
      if (m.contains(desktop.pointerX, desktop.pointerY)) return m;
    }
  }
  for (const Monitor& m : desktop.monitors) {
    if (m.primary) return m;
  }
  return desktop.monitors.front();
}

const Monitor* monitorHolding(const Desktop& desktop, int x, int y) {
  for (const Monitor& m : desktop.monitors) {
    if (m.contains(x, y)) return &m;
  }
  return nullptr;
}

namespace {
Monitor home;      // where the launcher opened
bool homeSettled;  // it did
}  // namespace

void settleHomeMonitor(const Monitor& monitor) {
  home = monitor;
  homeSettled = true;
}

Monitor homeMonitor() { return homeSettled ? home : monitorFor(readDesktop()); }
