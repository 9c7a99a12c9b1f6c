#include "platform/sdl/display_watch.h"

#include <SDL2/SDL_syswm.h>

#include <atomic>

namespace zv::sdl {

namespace {

std::atomic<bool> gLost{false};

#if defined(SDL_VIDEO_DRIVER_X11)
// Called by Xlib when the connection breaks; Xlib's own handler would print
// and end the process. Returning lets Xlib call the exit handler below.
int onIoError(Display*) {
  gLost = true;
  return 0;
}
// Called by Xlib in place of exiting. Xlib marks the connection dead and
// answers every later call on it at once.
void onConnectionLost(Display*, void*) {
  gLost = true;
}
#endif

}  // namespace

void DisplayWatch::install(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display) {
    XSetIOErrorHandler(onIoError);
    XSetIOErrorExitHandler(info.info.x11.display, onConnectionLost, nullptr);
  }
#else
  (void)window;
#endif
}

bool DisplayWatch::lost() {
  return gLost;
}

}  // namespace zv::sdl
