// A deliberate layering fault for the layering check's own test.
#include "ludo/match/board.h"
