#pragma once
// The ports a zenvora-server started by a test listens on: the one JSON line
// it prints once listening, read from the file its output goes to.
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "child_process.h"

namespace zv::test {

// {"http":P,"ludo":P,"teenpatti":P}, or not an object when nothing came
// within about ten seconds.
inline nlohmann::json listeningPorts(const std::filesystem::path& file) {
  nlohmann::json ports;
  for (int i = 0; i < 200 && !ports.is_object(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ports = nlohmann::json::parse(slurp(file), nullptr, false);
  }
  return ports;
}

}  // namespace zv::test
