#pragma once
// Registers every subsystem's components, operations and driver commands.
namespace zv {
class Registry;
class CommandRunner;
class ScriptHost;

void registerAll(Registry& registry);
// Driver commands that subsystems add (for example `autoplay`), for any host
// that runs scripts: the headless host or the window.
void addSubsystemCommands(CommandRunner& runner, ScriptHost& host);
}  // namespace zv
