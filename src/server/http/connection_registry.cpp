#include "server/http/connection_registry.h"

namespace zv::server {

// The HTTP core's registry is compiled once, here.
template class ConnectionRegistryOf<HttpConnection>;

}  // namespace zv::server
