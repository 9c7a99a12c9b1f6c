#pragma once
// Script commands for driving the client without a window: one command a line,
// `#` starts a comment, each command answers with exactly one JSON line. Used by
// `zenvora-driver`, by tests, and by the window's --script option.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/headless/fakes.h"

namespace zv {

// What a command runner drives. Fakes are null when real services are plugged in.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual Engine& scriptEngine() = 0;
  virtual void scriptAdvance(double seconds) = 0;
  virtual FakeHttp* scriptHttp() = 0;
  virtual FakeRoomService* scriptRoom() = 0;
};

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CommandRunner {
 public:
  // A command gets the words after its name and the rest of the line after them.
  struct Call {
    std::vector<std::string> words;  // whitespace-separated arguments
    std::string line;                // the argument text as typed (after the name)
    // Text after the first n words, as typed ("" when none).
    std::string restAfter(std::size_t n) const;
  };
  // Returns a JSON result, or nullopt for {"ok":true}; throws CommandError.
  using Handler = std::function<std::optional<nlohmann::ordered_json>(const Call&)>;

  explicit CommandRunner(ScriptHost& host);

  // Runs one line; returns its JSON answer, or "" for a blank or comment line.
  std::string run(const std::string& line, int lineNumber);
  bool failed() const { return failed_; }

  // Commands added from now on belong to this group of the help text.
  void group(std::string title);
  // Adds (or replaces) a command; help is one line for --help.
  void add(const std::string& name, std::string help, Handler h);
  // Every command's help line, by group in the order the groups began.
  std::string help() const;

 private:
  struct Command {
    std::string group;
    std::string help;
    Handler handler;
  };
  Node& node(const std::string& ref);
  void addBuiltins();
  // The built-in groups, one file each.
  void addSceneCommands();    // start, open, scene, advance and the input commands
  void addInspectCommands();  // dump, inspect, find, findtag
  void addRecordCommands();   // prefs, the journal channels, sounds, log
  void addFakeCommands();     // scripted http and room

  ScriptHost& host_;
  std::map<std::string, Command> commands_;
  std::vector<std::string> groups_;
  std::string group_ = "commands";
  bool failed_ = false;
};

}  // namespace zv
