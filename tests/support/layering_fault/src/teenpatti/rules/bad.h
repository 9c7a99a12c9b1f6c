// A deliberate layering fault for the layering check's own test: rules that
// reach into the engine.
#include "platform/engine.h"
