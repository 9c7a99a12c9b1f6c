#include "platform/headless/command_runner.h"

#include <sstream>

#include "platform/json_wire.h"
#include "platform/state_json.h"

namespace zv {

using OJ = nlohmann::ordered_json;

namespace {
std::vector<std::string> splitWords(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

double number(const std::string& s, const char* what) {
  auto v = parseDecimal(s);
  if (!v) throw CommandError(std::string(what) + " must be a number: \"" + s + "\"");
  return *v;
}

void need(const CommandRunner::Call& c, std::size_t n, const char* usage) {
  if (c.words.size() < n) throw CommandError(std::string("usage: ") + usage);
}

OJ list(const std::vector<std::string>& v) {
  OJ a = OJ::array();
  for (auto& s : v) a.push_back(s);
  return a;
}

// Form fields as shown to a script: secrets are not echoed back.
OJ fieldsJson(const FormFields& f) {
  OJ o = OJ::object();
  for (auto& [k, v] : f) o[k] = (k == "password" || k == "token") ? std::string("***") : v;
  return o;
}
}  // namespace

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

void CommandRunner::add(const std::string& name, std::string help, Handler h) {
  commands_[name] = {std::move(help), std::move(h)};
}

std::string CommandRunner::help() const {
  std::string out;
  for (auto& [name, v] : commands_) out += "  " + v.first + "\n";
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
    auto r = it->second.second(call);
    out = r ? *r : OJ{{"ok", true}};
  } catch (const std::exception& e) {
    failed_ = true;
    out = OJ{{"error", e.what()}, {"line", lineNumber}};
  }
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Node& CommandRunner::node(const std::string& ref) {
  Scene* s = host_.scriptEngine().scene();
  if (!s) throw CommandError("no scene is open");
  Node* n = s->find(ref);
  if (!n) throw CommandError("no node \"" + ref + "\" in scene \"" + s->name() + "\"");
  return *n;
}

void CommandRunner::addBuiltins() {
  Engine& e = host_.scriptEngine();
  auto opened = [](const Error& err) -> std::optional<OJ> {
    if (err) throw CommandError(err.message());
    return std::nullopt;
  };

  add("start", "start                      launch at \"Splash\"",
      [&e, opened](const Call&) { return opened(e.openScene("Splash")); });
  add("open", "open SCENE                 open a scene by name", [&e, opened](const Call& c) {
    need(c, 1, "open SCENE");
    return opened(e.openScene(c.words[0]));
  });
  add("scene", "scene                      {\"scene\":NAME}",
      [&e](const Call&) -> std::optional<OJ> {
        return OJ{{"scene", e.sceneName()}};
      });
  add("advance", "advance SECONDS            run frames (60 Hz) and fixed ticks (50 Hz)",
      [this](const Call& c) -> std::optional<OJ> {
        need(c, 1, "advance SECONDS");
        const double s = number(c.words[0], "SECONDS");
        if (s < 0 || s > 86400) throw CommandError("SECONDS must be from 0 to 86400");
        host_.scriptAdvance(s);
        return std::nullopt;
      });
  add("click", "click NODE                 press a button (active and interactable)",
      [this, &e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "click NODE");
        if (auto err = e.click(node(c.line))) throw CommandError(err.message());
        return std::nullopt;
      });
  add("tap", "tap NODE                   touch a non-button object such as a token",
      [this, &e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "tap NODE");
        if (auto err = e.tap(node(c.line))) throw CommandError(err.message());
        return std::nullopt;
      });
  add("type", "type NODE TEXT             enter text in a text input",
      [this, &e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "type NODE TEXT");
        if (auto err = e.type(node(c.words[0]), c.restAfter(1))) throw CommandError(err.message());
        return std::nullopt;
      });
  add("slide", "slide NODE VALUE           move a slider",
      [this, &e](const Call& c) -> std::optional<OJ> {
        need(c, 2, "slide NODE VALUE");
        Node& n = node(c.words[0]);
        const float want = float(number(c.words[1], "VALUE"));
        if (auto err = e.slide(n, want)) throw CommandError(err.message());
        return std::nullopt;
      });
  add("touch", "touch X Y                  touch the canvas at design pixels (origin centre, y up)",
      [&e](const Call& c) -> std::optional<OJ> {
        need(c, 2, "touch X Y");
        const float x = float(number(c.words[0], "X")), y = float(number(c.words[1], "Y"));
        Node* hit = e.hitTest({x, y});
        if (auto err = e.touch({x, y})) throw CommandError(err.message());
        return OJ{{"touched", hit ? hit->path() : std::string()}};
      });
  add("key", "key back                   press the device back key",
      [&e](const Call& c) -> std::optional<OJ> {
        if (c.words.size() != 1 || c.words[0] != "back") throw CommandError("usage: key back");
        e.pressBack();
        return std::nullopt;
      });
  add("call", "call Type.operation [ARG...]  run a registered operation",
      [&e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "call Type.operation [ARG...]");
        OpArgs args(c.words.begin() + 1, c.words.end());
        if (auto err = e.callOperation(c.words[0], args)) throw CommandError(err.message());
        return std::nullopt;
      });
  add("operations", "operations                 every registered operation name",
      [&e](const Call&) -> std::optional<OJ> {
        return OJ{{"operations", list(e.registry().operationNames())}};
      });
  add("dump", "dump [NODE]                the subtree as JSON",
      [this, &e](const Call& c) -> std::optional<OJ> {
        if (c.words.empty()) {
          if (!e.scene()) throw CommandError("no scene is open");
          OJ j = nodeJson(e.scene()->root(), true);
          j["name"] = e.scene()->name();
          return j;
        }
        return nodeJson(node(c.line), true);
      });
  add("inspect", "inspect NODE               the node and its components' fields",
      [this](const Call& c) -> std::optional<OJ> {
        need(c, 1, "inspect NODE");
        return inspectJson(node(c.line));
      });
  add("find", "find NAME                  paths of every node with that name",
      [&e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "find NAME");
        if (!e.scene()) throw CommandError("no scene is open");
        OJ paths = OJ::array();
        std::vector<Node*> stack{&e.scene()->root()};
        std::vector<Node*> order;
        while (!stack.empty()) {
          Node* n = stack.back();
          stack.pop_back();
          if (n->destroyed()) continue;
          if (n->parent() && n->name() == c.line) paths.push_back(n->path());
          for (auto it = n->children().rbegin(); it != n->children().rend(); ++it)
            stack.push_back(it->get());
        }
        return paths;
      });
  add("findtag", "findtag TAG                paths of every node with that tag",
      [&e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "findtag TAG");
        if (!e.scene()) throw CommandError("no scene is open");
        OJ paths = OJ::array();
        for (Node* n : e.scene()->findAllWithTag(c.line)) paths.push_back(n->path());
        return paths;
      });
  add("prefs", "prefs get|geti|set|seti|dump|clear [KEY] [VALUE]  the preferences store",
      [&e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "prefs get KEY | geti KEY | set KEY TEXT | seti KEY N | dump | clear");
        Preferences& p = e.prefs();
        const std::string& op = c.words[0];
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
  struct Channel {
    const char *command, *channel, *what;
  };
  for (auto [cmd, channel, what] :
       {Channel{"toasts", "toast", "toast texts"}, Channel{"shares", "share", "shared texts"},
        Channel{"popups", "popup", "in-scene popup texts"},
        Channel{"opened", "opened", "addresses opened"}}) {
    std::string ch = channel, name = cmd;
    add(name, name + std::string(27 - name.size(), ' ') + what + " since the last call",
        [&e, ch, name](const Call&) -> std::optional<OJ> {
          return OJ{{name, list(e.journal().take(ch))}};
        });
  }
  add("sounds", "sounds                     clips played and stopped since the last call",
      [&e](const Call&) -> std::optional<OJ> {
        OJ a = OJ::array();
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
        if (!c.words.empty() && !parseLogLevel(c.words[0], min))
          throw CommandError("LEVEL is one of debug, info, warn, error");
        OJ a = OJ::array();
        for (auto& l : e.log().take(min))
          a.push_back(
              OJ{{"level", logLevelName(l.level)}, {"source", l.source}, {"message", l.message}});
        return OJ{{"log", a}};
      });
  add("http", "http reply TAG JSON | fail TAG TEXT | requests   scripted backend",
      [this](const Call& c) -> std::optional<OJ> {
        need(c, 1, "http reply TAG JSON | http fail TAG TEXT | http requests");
        FakeHttp* h = host_.scriptHttp();
        if (!h) throw CommandError("http scripting is off: a real backend is in use");
        const std::string& op = c.words[0];
        if (op == "requests") {
          OJ a = OJ::array();
          for (auto& r : h->takeRequests())
            a.push_back(OJ{{"id", r.id},
                           {"method", r.method},
                           {"url", r.url},
                           {"tag", r.tag},
                           {"fields", fieldsJson(r.fields)}});
          return OJ{{"requests", a}};
        }
        need(c, 2, "http reply TAG JSON | http fail TAG TEXT");
        if (op == "reply") {
          h->reply(c.words[1], c.restAfter(2));
          return std::nullopt;
        }
        if (op == "fail") {
          h->fail(c.words[1], c.restAfter(2));
          return std::nullopt;
        }
        throw CommandError("unknown http operation \"" + op + "\"");
      });
  add("room",
      "room result OP CODE [ARG] | recv SENDER JSON | paused USER | resumed USER | calls | sent",
      [this](const Call& c) -> std::optional<OJ> {
        need(c, 1, "room result|recv|paused|resumed|calls|sent ...");
        FakeRoomService* r = host_.scriptRoom();
        if (!r) throw CommandError("room scripting is off: a real room server is in use");
        const std::string& op = c.words[0];
        if (op == "calls") return OJ{{"calls", list(r->takeCalls())}};
        if (op == "sent") {
          OJ a = OJ::array();
          for (auto& s : r->takeSent()) {
            auto j = OJ::parse(s, nullptr, false);
            a.push_back(j.is_discarded() ? OJ(s) : j);
          }
          return OJ{{"sent", a}};
        }
        if (op == "result") {
          need(c, 3, "room result OPERATION CODE [ARG]");
          auto code = parseInt32(c.words[2]);
          if (!code) throw CommandError("CODE must be an integer");
          if (auto err = r->result(c.words[1], *code, c.restAfter(3)))
            throw CommandError(err.message());
          return std::nullopt;
        }
        need(c, 2, "room recv SENDER JSON | room paused USER | room resumed USER");
        if (op == "recv") {
          r->receive(c.words[1], c.restAfter(2));
          return std::nullopt;
        }
        if (op == "paused") {
          r->paused(c.words[1]);
          return std::nullopt;
        }
        if (op == "resumed") {
          r->resumed(c.words[1]);
          return std::nullopt;
        }
        throw CommandError("unknown room operation \"" + op + "\"");
      });
  add("help", "help                       this list", [this](const Call&) -> std::optional<OJ> {
    return OJ{{"help", help()}};
  });
}

}  // namespace zv
