#pragma once
// DisplayWatch: notices when the window's display goes away. Xlib would end
// the process on the spot when its connection to the X server breaks; with
// the watch installed it only marks the loss, so that the window host can log
// it and close, and the program ends the normal way (servers stopped, stores
// closed). Other video systems report a lost display as a quit event.
#include <SDL2/SDL.h>

namespace zv::sdl {

class DisplayWatch {
 public:
  // Watches the display of window (X11 only; elsewhere nothing to do).
  static void install(SDL_Window* window);
  // Whether the display of a watched window has gone away.
  static bool lost();
};

}  // namespace zv::sdl
