// A wallet header that reaches into the room server: a fault.
#include "server/room/room.h"
