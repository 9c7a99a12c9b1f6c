#pragma once
// How many threads a server part starts when told "one per core": the HTTP
// core, the room servers and the hashing pool all ask here.
#include <cstddef>

namespace zv::server {

// Cores this process may run on (its CPU affinity), at least 1.
std::size_t usableCores();

}  // namespace zv::server
