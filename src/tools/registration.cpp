#include "tools/registration.h"

#include "app/app_registry.h"

namespace zv {

void registerAll(Registry& registry) { app::registerApp(registry); }

void addSubsystemCommands(CommandRunner& runner, HeadlessHost& host) {
  (void)runner;
  (void)host;
}

}  // namespace zv
