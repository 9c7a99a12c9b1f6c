#pragma once
// Opening a scene that may not be part of this build yet.
#include <string>

namespace zv {
class Engine;
}

namespace zv::app {

// Opens scene when its layout exists and returns true; otherwise shows the
// toast notYet, stays on the current scene and returns false.
bool openIfBuilt(Engine& e, const std::string& scene, const std::string& notYet);

}  // namespace zv::app
