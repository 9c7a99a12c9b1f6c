#pragma once
// Registers every subsystem's components, operations and driver commands.
namespace zv {
class Registry;
class CommandRunner;
class HeadlessHost;

void registerAll(Registry& registry);
// Driver commands that subsystems add (for example `autoplay`).
void addSubsystemCommands(CommandRunner& runner, HeadlessHost& host);
}  // namespace zv
