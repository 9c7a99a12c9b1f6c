#pragma once
namespace zv {
class Registry;
}
namespace zv::ludo {
// Registers the Ludo lobby, its panels and the Ludo account screens.
void registerLudoLobby(Registry& r);
}  // namespace zv::ludo
