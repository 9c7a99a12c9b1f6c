#pragma once
// Registers the Teen Patti table screen's components and operations.
namespace zv {
class Registry;
}

namespace zv::teenpatti {
void registerTeenPattiTable(Registry& registry);
}  // namespace zv::teenpatti
