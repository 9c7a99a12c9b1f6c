#pragma once
// A fresh temporary folder per test, removed afterwards, also when the test
// fails or throws.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/temp_folder.h"

namespace zv::test {

class TempDir {
 public:
  TempDir() : folder_("zv-test") {}
  const std::filesystem::path& path() const { return folder_.path(); }
  // Writes text to a file below the folder, creating folders on the way.
  std::filesystem::path write(const std::string& rel, const std::string& text) const {
    auto p = path() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p;
  }

 private:
  TempFolder folder_;
};

// The source tree's assets folder (set by ctest), for tests of real layouts.
inline std::filesystem::path repoAssets() {
  if (const char* e = std::getenv("ZENVORA_ASSETS")) return e;
  return ZENVORA_ASSETS_DIR;
}

}  // namespace zv::test
