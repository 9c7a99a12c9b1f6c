#pragma once
// A driver script whose queries are named: the driver prints one JSON line a
// command, so each answer is found by the line of its query.
#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zv::test {

class DriverScript {
 public:
  DriverScript& operator<<(const std::string& command) {
    lines_.push_back(command);
    return *this;
  }
  DriverScript& ask(const std::string& name, const std::string& query) {
    at_[name] = lines_.size();
    lines_.push_back(query);
    return *this;
  }
  const std::vector<std::string>& lines() const { return lines_; }
  std::string text() const {
    std::string t;
    for (const auto& l : lines_) t += l + "\n";
    return t;
  }
  // The answer to a named query among the driver's output lines, {} while it
  // has not come.
  nlohmann::json answer(const std::vector<nlohmann::json>& out, const std::string& name) const {
    const std::size_t i = at_.at(name);
    return i < out.size() && out[i].is_object() ? out[i] : nlohmann::json::object();
  }

 private:
  std::vector<std::string> lines_;
  std::map<std::string, std::size_t> at_;
};

// A new player from the start: the sign-up form filled in and sent, the
// backend's answer awaited.
inline DriverScript signUpScript(const std::string& name, const std::string& mobile) {
  DriverScript s;
  s << "start"
    << "advance 0.1"
    << "click CreateAccount"
    << "advance 0.1"
    << "type playerName " + name << "type mobileNo " + mobile << "type playerPassword secret-1"
    << "type playerConfPassword secret-1"
    << "click SignUp"
    << "await";
  return s;
}

}  // namespace zv::test
