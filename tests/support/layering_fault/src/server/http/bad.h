// An HTTP core header that reaches into the account backend: a fault.
#include "server/accounts/hash_pool.h"
