// Test helper: gives the X screen's outputs more modes, so that full-screen really switches under Xvfb, which
// offers only its own size. Xvfb drops a mode again when the client that made it leaves, so this one stays
// connected until it is killed or the X server ends. Prints "ready" once the modes are there.
// Usage: screen_modes WIDTHxHEIGHT...
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {
int serverGone(Display*) { _exit(0); }
}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "screen_modes: no display\n");
    return 1;
  }
  XSetIOErrorHandler(serverGone);
  const Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResources(display, root);
  if (!resources || resources->noutput == 0) {
    std::fprintf(stderr, "screen_modes: the screen has no RandR outputs\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    unsigned width = 0, height = 0;
    if (std::sscanf(name.c_str(), "%ux%u", &width, &height) != 2 || width == 0 || height == 0) {
      std::fprintf(stderr, "screen_modes: \"%s\" is no WIDTHxHEIGHT\n", argv[i]);
      return 2;
    }
    XRRModeInfo mode{};
    mode.width = width;
    mode.height = height;
    // 60 Hz without blanking: Xvfb shows no picture, so only the numbers matter.
    mode.hTotal = width;
    mode.vTotal = height;
    mode.hSyncStart = mode.hSyncEnd = width;
    mode.vSyncStart = mode.vSyncEnd = height;
    mode.dotClock = static_cast<unsigned long>(width) * height * 60;
    mode.name = name.data();
    mode.nameLength = static_cast<unsigned>(name.size());
    const RRMode id = XRRCreateMode(display, root, &mode);
    for (int output = 0; output < resources->noutput; ++output)
      XRRAddOutputMode(display, resources->outputs[output], id);
  }
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
}
