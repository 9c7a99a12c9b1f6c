#pragma once
// A fresh folder of its own in the system's temporary directory (TMPDIR),
// removed with everything in it when its owner goes, also when the owner
// leaves by an exception. For tools, benchmarks and tests that need scratch
// data; it removes only the folder it made.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace zv {

class TempFolder {
 public:
  // The folder's name is PREFIX-XXXXXX, made owner-only and unique by mkdtemp.
  explicit TempFolder(const std::string& prefix = "zenvora") {
    std::string t = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(t.data())) throw std::runtime_error("cannot make a temporary folder " + t);
    path_ = t;
  }
  ~TempFolder() { clear(); }
  TempFolder(TempFolder&& o) noexcept : path_(std::exchange(o.path_, {})) {}
  TempFolder& operator=(TempFolder&& o) noexcept {
    if (this != &o) {
      clear();
      path_ = std::exchange(o.path_, {});
    }
    return *this;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  void clear() noexcept {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_.clear();
  }

  std::filesystem::path path_;
};

}  // namespace zv
