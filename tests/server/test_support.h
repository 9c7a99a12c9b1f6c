#pragma once
// Shared fixture pieces for the backend tests: a fresh data folder per test
// and a quick way to post a form and read the envelope.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>

#include "server/backend.h"

namespace zv::server::testing {

// Small enough for the sanitizer build; production uses kDefaultPbkdf2Iterations.
inline constexpr std::uint32_t kTestIterations = 1000;

inline std::filesystem::path freshDir(const std::string& name) {
  static std::atomic<int> n{0};
  auto dir = std::filesystem::path(::testing::TempDir()) /
             ("zv-server-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "-" + name);
  std::filesystem::remove_all(dir);
  return dir;
}

inline Form form(std::initializer_list<std::pair<std::string, std::string>> fields) {
  Form f;
  for (const auto& [k, v] : fields) f.add(k, v);
  return f;
}

// Element 0 of "data" as text, "" when missing.
inline std::string field(const Json& reply, const char* key) {
  if (!reply.contains("data") || reply["data"].empty() || !reply["data"][0].contains(key))
    return {};
  return reply["data"][0][key].get<std::string>();
}

}  // namespace zv::server::testing
