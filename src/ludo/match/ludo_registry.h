#pragma once
// Registers the Ludo match screen's components and operations.
namespace zv {
class Registry;
}

namespace zv::ludo {
void registerLudoMatch(Registry& registry);
}  // namespace zv::ludo
