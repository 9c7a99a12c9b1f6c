/*
 * Keeps a list of flag descriptions and walks the command line's words against it, running each
 * handler as its flag comes. The registering calls return the object so they can be chained, and
 * parse() reports how the reading ended. Handlers that ran before a fault are not undone.
 */
#include "cli/options.h"

#include <algorithm>

namespace zv::cli {

Options& Options::flag(std::initializer_list<std::string> names, std::function<void()> set) {
  flags_.push_back({names, Flag::Kind::Switch, std::move(set), nullptr, "", 1});
  return *this;
}

Options& Options::stop(std::initializer_list<std::string> names) {
  flags_.push_back({names, Flag::Kind::Stop, nullptr, nullptr, "", 1});
  return *this;
}

Options& Options::option(std::initializer_list<std::string> names, Take take, std::string bad) {
  flags_.push_back({names, Flag::Kind::Value, nullptr, std::move(take), std::move(bad), 1});
  return *this;
}

Options& Options::values(std::initializer_list<std::string> names, std::size_t count, Take take,
                         std::string bad) {
  flags_.push_back({names, Flag::Kind::Value, nullptr, std::move(take), std::move(bad), count});
  return *this;
}

// The first match wins when a name is registered twice. The pointer is valid until another flag is
// added.
const Options::Flag* Options::find(const std::string& word) const {
  for (const Flag& f : flags_)
    if (std::find(f.names.begin(), f.names.end(), word) != f.names.end()) return &f;
  return nullptr;
}

Options::Outcome Options::parse(const std::vector<std::string>& words) const {
  using Kind = Outcome::Kind;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const Flag* f = find(w);
    if (!f) return {Kind::Unknown, w, "", ""};
    switch (f->kind) {
      case Flag::Kind::Stop:
        return {Kind::Stopped, w, "", ""};
      case Flag::Kind::Switch:
        f->set();
        break;
      case Flag::Kind::Value:
        for (std::size_t n = 0; n < f->count; ++n) {
          // With a count of 2 and one word left, take still sees that word before NoValue is
          // returned.
          if (i + 1 >= words.size()) return {Kind::NoValue, w, "", ""};
          const std::string& v = words[++i];
          if (!f->take(v)) return {Kind::BadValue, w, v, f->bad};
        }
        break;
    }
  }
  return {};
}

std::vector<std::string> Options::words(int argc, char** argv) {
  // argc can be 0, where argv + 1 would lie past the end of the range.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

}  // namespace zv::cli
