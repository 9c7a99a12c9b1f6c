#pragma once
namespace zv {
class Registry;
}
namespace zv::app {
// Registers the shell's components and operations.
void registerApp(Registry& r);
}  // namespace zv::app
