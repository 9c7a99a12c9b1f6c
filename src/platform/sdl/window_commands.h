#pragma once
// Script commands that only the window has: screenshots and what the window
// shows besides the screens.
namespace zv {
class CommandRunner;
}

namespace zv::sdl {

class WindowHost;

// screenshot FILE, window, resize W H, overlay.
void addWindowCommands(CommandRunner& runner, WindowHost& host);

}  // namespace zv::sdl
