// The X screen's display modes as the keeper saves and restores them: each CRTC's mode, place, rotation and
// outputs, and the screen's size, through RandR on a connection of the keeper's own.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "keeper.h"

namespace {
// The keeper restores on its own connection; an error there (a CRTC refused, a mode gone) changes nothing else.
int ignoreError(Display*, XErrorEvent*) { return 0; }
// A display gone while the keeper talks to it leaves nothing to restore; Xlib's own handler would print.
int displayGone(Display*) { _exit(0); }

struct Crtc {
  RRCrtc id = 0;
  RRMode mode = 0;
  int x = 0, y = 0;
  Rotation rotation = RR_Rotate_0;
  std::vector<RROutput> outputs;
};

struct Screen {
  std::vector<Crtc> crtcs;
  int width = 0, height = 0, widthMm = 0, heightMm = 0;
};

// The screen's configuration now.
void readScreen(Display* display, XRRScreenResources* resources, Screen& screen) {
  const int number = DefaultScreen(display);
  screen.width = DisplayWidth(display, number);
  screen.height = DisplayHeight(display, number);
  screen.widthMm = DisplayWidthMM(display, number);
  screen.heightMm = DisplayHeightMM(display, number);
  screen.crtcs.clear();
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (!info) continue;
    Crtc crtc;
    crtc.id = resources->crtcs[i];
    crtc.mode = info->mode;
    crtc.x = info->x;
    crtc.y = info->y;
    crtc.rotation = info->rotation;
    crtc.outputs.assign(info->outputs, info->outputs + info->noutput);
    XRRFreeCrtcInfo(info);
    screen.crtcs.push_back(std::move(crtc));
  }
}

bool sameCrtc(const Crtc& a, const Crtc& b) {
  return a.mode == b.mode && a.x == b.x && a.y == b.y && a.rotation == b.rotation && a.outputs == b.outputs;
}

class ScreenModes : public KeptModes {
 public:
  explicit ScreenModes(std::string name) : displayName(std::move(name)) {}

  bool save() override {
    Display* display = open();
    if (!display) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    const bool read = resources != nullptr;
    if (read) {
      readScreen(display, resources, saved);
      XRRFreeScreenResources(resources);
    }
    XCloseDisplay(display);
    return read;
  }

  void restore() override {
    Display* display = open();
    if (!display) return;
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources) {
      Screen now;
      readScreen(display, resources, now);
      const bool resize = now.width != saved.width || now.height != saved.height;
      // A screen that grows must be large enough before its CRTCs take their old places; one that shrinks
      // only once they have left the room it gives up.
      const bool grows = saved.width >= now.width && saved.height >= now.height;
      if (resize && grows) XRRSetScreenSize(display, root, saved.width, saved.height, saved.widthMm, saved.heightMm);
      for (const Crtc& crtc : saved.crtcs) {
        bool changed = true;
        for (const Crtc& current : now.crtcs) {
          if (current.id == crtc.id) changed = !sameCrtc(current, crtc);
        }
        if (!changed) continue;
        XRRSetCrtcConfig(display, resources, crtc.id, CurrentTime, crtc.x, crtc.y, crtc.mode, crtc.rotation,
                         const_cast<RROutput*>(crtc.outputs.data()), static_cast<int>(crtc.outputs.size()));
      }
      if (resize && !grows) XRRSetScreenSize(display, root, saved.width, saved.height, saved.widthMm, saved.heightMm);
      XSync(display, False);
      XRRFreeScreenResources(resources);
    }
    XCloseDisplay(display);
  }

 private:
  Display* open() {
    XSetErrorHandler(ignoreError);
    XSetIOErrorHandler(displayGone);
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 102) {
      XCloseDisplay(display);
      return nullptr;
    }
    return display;
  }

  std::string displayName;  // the display the game started on, as DISPLAY named it then
  Screen saved;             // the configuration before the game's switch
};
}  // namespace

std::unique_ptr<KeptModes> keptScreenModes() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  return std::make_unique<ScreenModes>(name);
}
