/*
 * Splits and checks the arguments of script commands and shapes their JSON answers; the checks
 * throw CommandError, which CommandRunner::run reports as that line's error.
 */
#pragma once
// Small helpers shared by the script command groups.
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/headless/command_runner.h"
#include "platform/json_wire.h"

namespace zv::commands {

using OJ = nlohmann::ordered_json;

inline std::vector<std::string> splitWords(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

inline std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // A blank string must leave here, since substr would throw on npos.
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

inline double number(const std::string& s, const char* what) {
  auto v = parseDecimal(s);
  if (!v) throw CommandError(std::string(what) + " must be a number: \"" + s + "\"");
  return *v;
}

// Sets a minimum only, and JSON containing spaces counts as several words.
inline void need(const CommandRunner::Call& c, std::size_t n, const char* usage) {
  if (c.words.size() < n) throw CommandError(std::string("usage: ") + usage);
}

inline OJ list(const std::vector<std::string>& v) {
  // Starting from an explicit array makes an empty list print as [] and not null.
  OJ a = OJ::array();
  for (auto& s : v) a.push_back(s);
  return a;
}

// Form fields as shown to a script: secrets are not echoed back.
inline OJ fieldsJson(const FormFields& f) {
  // Likewise, no fields gives {}.
  OJ o = OJ::object();
  for (auto& [k, v] : f) o[k] = (k == "password" || k == "token") ? std::string("***") : v;
  return o;
}

}  // namespace zv::commands
