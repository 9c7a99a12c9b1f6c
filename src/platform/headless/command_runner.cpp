/*
 * Looks up the first word of a script line in a table of handlers and turns whatever the handler
 * returns or throws into one line of JSON. The constructor fills the table, and more commands can
 * be added later through group and add. Handlers report failure by throwing, which run catches, so
 * a bad command does not stop the script.
 */
#include "platform/headless/command_runner.h"

#include <algorithm>

#include "platform/headless/command_support.h"

namespace zv {

using namespace commands;

// Walks the original text instead of joining words, so spacing inside the rest survives: for
// `reply login {"a": 1}`, restAfter(2) gives `{"a": 1}`.
std::string CommandRunner::Call::restAfter(std::size_t n) const {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return "";
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  pos = line.find_first_not_of(" \t", pos);
  return pos == std::string::npos ? "" : line.substr(pos);
}

CommandRunner::CommandRunner(ScriptHost& host) : host_(host) {
  addBuiltins();
}

void CommandRunner::group(std::string title) {
  if (std::find(groups_.begin(), groups_.end(), title) == groups_.end()) groups_.push_back(title);
  group_ = std::move(title);
}

// The command takes the group current at this moment, so group must be called first. Reusing a
// name replaces the whole entry, its group included.
void CommandRunner::add(const std::string& name, std::string help, Handler h) {
  commands_[name] = {group_, std::move(help), std::move(h)};
}

std::string CommandRunner::help() const {
  std::string out;
  for (const std::string& g : groups_) {
    std::string lines;
    // The map is sorted, so commands appear by name within a group, not in the order they were
    // added.
    for (auto& [name, c] : commands_)
      if (c.group == g) lines += "  " + c.help + "\n";
    if (!lines.empty()) out += (out.empty() ? "" : "\n") + g + ":\n" + lines;
  }
  return out;
}

std::string CommandRunner::run(const std::string& raw, int lineNumber) {
  std::string line = trim(raw);
  if (line.empty() || line[0] == '#') return "";
  const auto sp = line.find_first_of(" \t");
  const std::string name = line.substr(0, sp);
  Call call;
  call.line = sp == std::string::npos ? "" : trim(line.substr(sp));
  call.words = splitWords(call.line);
  OJ out;
  try {
    auto it = commands_.find(name);
    if (it == commands_.end()) throw CommandError("unknown command \"" + name + "\"");
    auto r = it->second.handler(call);
    out = r ? *r : OJ{{"ok", true}};
  } catch (const std::exception& e) {
    // A later command that succeeds does not clear this, so one failure marks the whole run.
    failed_ = true;
    out = OJ{{"error", e.what()}, {"line", lineNumber}};
  }
  // This sits outside the try block: invalid UTF-8 is replaced because the default handling would
  // throw out of run.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Throws instead of returning null, so handlers can use the result unchecked.
Node& CommandRunner::node(const std::string& ref) {
  Scene* s = host_.scriptEngine().scene();
  if (!s) throw CommandError("no scene is open");
  Node* n = s->find(ref);
  if (!n) throw CommandError("no node \"" + ref + "\" in scene \"" + s->name() + "\"");
  return *n;
}
// The order of these calls sets the order of the groups in the help text.
void CommandRunner::addBuiltins() {
  addSceneCommands();
  addInspectCommands();
  addRecordCommands();
  addFakeCommands();
  group("help");
  add("help", "help                       this list", [this](const Call&) -> std::optional<OJ> {
    return OJ{{"help", help()}};
  });
}

}  // namespace zv
