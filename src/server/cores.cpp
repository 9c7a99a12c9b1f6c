/*
 * Counts the CPUs in the process's affinity mask, falling back on the hardware's count, then on 1.
 */
#include "server/cores.h"

#include <sched.h>

#include <thread>

namespace zv::server {

std::size_t usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<std::size_t>(CPU_COUNT(&set));
  auto n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace zv::server
