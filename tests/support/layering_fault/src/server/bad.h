// A server header that starts the bots from the tools: a fault.
#include "tools/bots/table_filler.h"
