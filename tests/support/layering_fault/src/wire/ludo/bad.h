// A wire header that reads through the engine: a fault.
#include "platform/json_wire.h"
