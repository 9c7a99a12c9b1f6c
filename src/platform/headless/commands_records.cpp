// Script commands: store, journal and log.
#include "platform/headless/command_support.h"

namespace zv {

using namespace commands;

void CommandRunner::addRecordCommands() {
  group("store, journal and log");
  Engine& e = host_.scriptEngine();
  add("prefs", "prefs get|geti|set|seti|dump|clear [KEY] [VALUE]  the preferences store",
      [&e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "prefs get KEY | geti KEY | set KEY TEXT | seti KEY N | dump | clear");
        Preferences& p = e.prefs();
        const std::string& op = c.words[0];
        // Each operation checks its own argument count, and the operation word itself counts as
        // one: KEY is words[1] and a value starts at words[2].
        if (op == "get") {
          need(c, 2, "prefs get KEY");
          return OJ{{"value", p.getString(c.words[1])}};
        }
        if (op == "geti") {
          need(c, 2, "prefs geti KEY");
          return OJ{{"value", p.getInt(c.words[1])}};
        }
        if (op == "set") {
          need(c, 2, "prefs set KEY TEXT");
          // Keeps the spacing of TEXT as typed. With no TEXT this is "", so the key is set to an
          // empty string.
          p.setString(c.words[1], c.restAfter(2));
          return std::nullopt;
        }
        if (op == "seti") {
          need(c, 3, "prefs seti KEY N");
          auto v = parseInt32(c.words[2]);
          if (!v) throw CommandError("N must be a 32-bit integer: \"" + c.words[2] + "\"");
          p.setInt(c.words[1], *v);
          return std::nullopt;
        }
        if (op == "dump") {
          OJ o = OJ::object();
          for (auto& [k, v] : p.dump()) {
            // A non-empty Token or Password is masked in the dump, while an empty one is shown as
            // empty, so a script can still tell whether it is set. Values that are not strings are
            // read as 32-bit integers.
            if (auto* s = std::get_if<std::string>(&v))
              o[k] = (k == "Token" || k == "Password") && !s->empty() ? std::string("***") : *s;
            else
              o[k] = std::get<std::int32_t>(v);
          }
          return o;
        }
        if (op == "clear") {
          p.clear();
          return std::nullopt;
        }
        throw CommandError("unknown prefs operation \"" + op + "\"");
      });
  // Ties the word typed in a script to the journal channel it drains. The command name is also the
  // key in the answer, so toasts reads channel "toast" and answers {"toasts":[...]}.
  struct Channel {
    const char *command, *channel, *what;
  };
  for (auto [cmd, channel, what] :
       {Channel{"toasts", "toast", "toast texts"}, Channel{"shares", "share", "shared texts"},
        Channel{"popups", "popup", "in-scene popup texts"},
        Channel{"opened", "opened", "addresses opened"}}) {
    // Copied into strings that the handler captures by value, since it runs long after this loop
    // has ended.
    std::string ch = channel, name = cmd;
    // Pads the name to column 27 to line up the help: "toasts" gets 21 spaces. The subtraction is
    // unsigned, so a name must not be longer than 27 characters.
    add(name, name + std::string(27 - name.size(), ' ') + what + " since the last call",
        [&e, ch, name](const Call&) -> std::optional<OJ> {
          return OJ{{name, list(e.journal().take(ch))}};
        });
  }
  add("sounds", "sounds                     clips played and stopped since the last call",
      [&e](const Call&) -> std::optional<OJ> {
        OJ a = OJ::array();
        // HeadlessAudio records each sound as JSON text. Parsing it back puts objects in the
        // answer instead of escaped strings, so whatever is written to this channel must be valid
        // JSON.
        for (auto& s : e.journal().take("sound")) a.push_back(OJ::parse(s));
        return OJ{{"sounds", a}};
      });
  add("vibrations", "vibrations                 vibrations since the last call",
      [&e](const Call&) -> std::optional<OJ> {
        return OJ{{"vibrations", e.journal().take("vibrate").size()}};
      });
  add("log", "log [LEVEL]                log entries since the last call (debug|info|warn|error)",
      [&e](const Call& c) -> std::optional<OJ> {
        LogLevel min = LogLevel::Debug;
        // Without LEVEL, min stays at Debug.
        if (!c.words.empty() && !parseLogLevel(c.words[0], min))
          throw CommandError("LEVEL is one of debug, info, warn, error");
        OJ a = OJ::array();
        for (auto& l : e.log().take(min))
          a.push_back(
              OJ{{"level", logLevelName(l.level)}, {"source", l.source}, {"message", l.message}});
        return OJ{{"log", a}};
      });
}

}  // namespace zv
