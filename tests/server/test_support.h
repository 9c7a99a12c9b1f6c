#pragma once
// Shared fixture pieces for the backend tests: a fresh data folder per test,
// forms, a blocking call into the asynchronous backend, and a small HTTP/1.1
// client over a plain socket for the loopback tests.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "platform/temp_folder.h"
#include "server/accounts/backend.h"
#include "support/temp_dir.h"

namespace zv::server::testing {

using zv::test::TempDir;

// A data folder path that does not exist yet, inside a folder of this test
// program's own that goes, with all below it, when the program exits. A test
// that wants its data gone when it ends keeps a TempDir instead.
inline std::filesystem::path freshDir(const std::string& name) {
  static TempFolder root("zv-server");
  static std::atomic<int> n{0};
  return root.path() / (std::to_string(n++) + "-" + name);
}

inline Form form(std::initializer_list<std::pair<std::string, std::string>> fields) {
  Form f;
  for (const auto& [k, v] : fields) f.add(k, v);
  return f;
}

// Posts f to the account endpoint and waits for the reply (null when none
// came within a generous bound, which fails the test).
inline Json call(Backend& backend, const Form& f, const std::string& address = "127.0.0.1") {
  auto done = std::make_shared<std::promise<Json>>();
  auto reply = done->get_future();
  backend.account(f, address, [done](Json j) { done->set_value(std::move(j)); });
  if (reply.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "no reply";
    return nullptr;
  }
  return reply.get();
}

// Element 0 of "data" as text, "" when missing.
inline std::string field(const Json& reply, const char* key) {
  if (!reply.is_object() || !reply.contains("data") || reply["data"].empty() ||
      !reply["data"][0].contains(key))
    return {};
  return reply["data"][0][key].get<std::string>();
}

}  // namespace zv::server::testing
