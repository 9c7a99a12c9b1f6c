#pragma once
namespace zv {
class Registry;
}

namespace zv::ludo {
// The Ludo room client and its panels: loading screen, error panel, private table.
void registerLudoRoom(Registry& r);
}  // namespace zv::ludo
