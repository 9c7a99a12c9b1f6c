#pragma once
// A command line's flags, read in one pass over its words: a switch takes no
// value, an option takes the word after it (whatever that word is). Each
// flag's handler runs as the flag comes. The programs keep their own usage
// texts and say what went wrong in their own words; parse() says which flag
// and value it was. Depends on nothing but the standard library, so servers
// and tools alike may use it.
#include <charconv>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

namespace zv::cli {

class Options {
 public:
  // Takes an option's value; false when the option does not take it.
  using Take = std::function<bool(const std::string& value)>;

  // names: each name the flag goes by ("--help", "-h").
  Options& flag(std::initializer_list<std::string> names, std::function<void()> set);
  // A switch that ends the reading at once (such as --help).
  Options& stop(std::initializer_list<std::string> names);
  // bad: the program's own words for a value the option does not take.
  Options& option(std::initializer_list<std::string> names, Take take, std::string bad = "");
  // An option that takes the next count words: take sees each in turn, and a
  // word it refuses ends the reading before the next is looked for.
  Options& values(std::initializer_list<std::string> names, std::size_t count, Take take,
                  std::string bad = "");

  struct Outcome {
    enum class Kind {
      Done,      // every word was read
      Stopped,   // a stop flag came (flag names it)
      NoValue,   // the words end before an option's value (or one of its values)
      Unknown,   // a word that is no flag
      BadValue,  // an option refused its value
    };
    Kind kind = Kind::Done;
    std::string flag;     // the word at fault, or the stop flag
    std::string value;    // with BadValue
    std::string message;  // with BadValue: the option's own words, if it has any
  };
  Outcome parse(const std::vector<std::string>& words) const;

  // The words after the program's name.
  static std::vector<std::string> words(int argc, char** argv);

 private:
  struct Flag {
    std::vector<std::string> names;
    enum class Kind { Switch, Stop, Value } kind;
    std::function<void()> set;
    Take take;
    std::string bad;
    std::size_t count;
  };
  const Flag* find(const std::string& word) const;
  std::vector<Flag> flags_;
};

// A whole decimal number from min to max and nothing else (no sign '+', no
// space): true and out set, or false.
template <class Int>
bool parseWhole(const std::string& s, Int min, Int max, Int& out) {
  static_assert(std::is_integral_v<Int>);
  Int v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v < min || v > max)
    return false;
  out = v;
  return true;
}

}  // namespace zv::cli
