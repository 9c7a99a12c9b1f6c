#pragma once
namespace zv {
class Registry;
}
namespace zv::teenpatti {
// Registers the main lobby.
void registerTeenPattiLobby(Registry& r);
}  // namespace zv::teenpatti
