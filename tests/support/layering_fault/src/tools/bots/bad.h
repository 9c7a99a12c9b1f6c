// A bot that opens a window: a fault.
#include "platform/sdl/sdl_window.h"
