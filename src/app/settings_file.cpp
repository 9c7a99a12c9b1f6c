/*
 * Turns the text of a TOML settings file into a ClientSettings, and writes a commented template of
 * the same settings. Both directions run off one table of keys, whose entries pair a function that
 * checks and stores a value with one that shows it, so an entry added there is parsed, named in
 * error messages and put in the template. Reading works on a copy and hands it over only once each
 * key has passed. The bot count from the environment is a separate call, which must come after the
 * file is read to win over it.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include <toml++/toml.h>

#include "wire/ludo/ludo_tags.h"
#include "wire/room/room_codes.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace zv::app {

namespace {

// Added to a backend's address on reading and cut off again by base() for display, so the file
// holds only the part before them.
constexpr const char* kAccountPath = "/app/index.php";
constexpr const char* kLudoPath = "/app/ludo/index.php";
constexpr std::size_t kAppKeyChars = 20;

// Why a value is refused, or nullopt when it is fine; fills the setting.
using Apply = std::function<std::optional<std::string>(const toml::node&, ClientSettings&)>;

// One setting. A handler returns only the reason, starting with "must"; parseSettings() puts the
// file, line and key in front of it.
struct Key {
  std::string name;
  // Further lines inside the text need their own "# ", since the template adds it only to the
  // first. Null leaves the key directly under the one before.
  const char* help;  // the template's comment
  // Has to give a TOML literal, quotes included, because the template prints it unchanged after
  // the equals sign.
  std::function<std::string(const ClientSettings&)> shown;
  Apply apply;
};

bool isHttpAddress(const std::string& s) {
  for (const char* scheme : {"http://", "https://"}) {
    const std::string p = scheme;
    if (s.rfind(p, 0) == 0 && s.size() > p.size() && s[p.size()] != '/') {
      // A single space or control character refuses the whole address. The casts are needed
      // because these functions are undefined for negative char values, which UTF-8 bytes can be.
      for (char c : s)
        if (std::isspace(static_cast<unsigned char>(c)) ||
            std::iscntrl(static_cast<unsigned char>(c)))
          return false;
      return true;
    }
  }
  return false;
}

// Shared first step of the text settings; out is written only on success.
std::optional<std::string> text(const toml::node& n, std::string& out) {
  auto v = n.value<std::string>();
  if (!v || !n.is_string()) return "must be text in double quotes";
  out = *v;
  return std::nullopt;
}

Apply backend(bool account) {
  return [account](const toml::node& n, ClientSettings& s) -> std::optional<std::string> {
    std::string v;
    if (auto e = text(n, v)) return e;
    while (!v.empty() && v.back() == '/') v.pop_back();
    // After a "?" or "#" the added path would become part of the query or fragment.
    if (!isHttpAddress(v) || v.find_first_of("?#") != std::string::npos)
      return "must be an http:// or https:// address such as \"https://games.example.com\", not "
             "\"" +
             v + "\"";
    (account ? s.settings.accountUrl : s.settings.ludoUrl) =
        v + (account ? kAccountPath : kLudoPath);
    // Set by the key being present, even when its value equals the default.
    s.backendsConfigured = true;
    return std::nullopt;
  };
}

// The service of game in the settings being read.
GameService& serviceOf(ClientSettings& s, const std::string& game) {
  // Indexing creates a missing entry; defaultSettings() has already filled one for each listed
  // game.
  return s.settings.games[game];
}

// The handler keeps its own copy of game, as it outlives the loop that builds it.
Apply host(std::string game) {
  return [game](const toml::node& n, ClientSettings& s) -> std::optional<std::string> {
    std::string v;
    if (auto e = text(n, v)) return e;
    if (v.empty() || v.find_first_of(" /\t") != std::string::npos)
      return "must be a host name or address such as \"127.0.0.1\", not \"" + v + "\"";
    serviceOf(s, game).roomHost = v;
    return std::nullopt;
  };
}

Apply port(std::string game) {
  return [game](const toml::node& n, ClientSettings& s) -> std::optional<std::string> {
    auto v = n.as_integer();
    // A quoted "12349" or 12349.0 is no TOML integer and gives null here. The range is tested
    // before narrowing to int, so a huge number cannot wrap into it.
    if (!v || v->get() < 1 || v->get() > 65535) return "must be a whole number from 1 to 65535";
    serviceOf(s, game).roomPort = int(v->get());
    return std::nullopt;
  };
}

Apply appKey(std::string game) {
  return [game](const toml::node& n, ClientSettings& s) -> std::optional<std::string> {
    std::string v;
    if (auto e = text(n, v)) return e;
    // Starts from the length test, and one bad character makes it false for good: 19 letters fail,
    // and so do 20 characters with a hyphen among them.
    bool plain = v.size() == kAppKeyChars;
    for (char c : v) plain = plain && std::isalnum(static_cast<unsigned char>(c));
    if (!plain) return "must be 20 letters or digits";
    serviceOf(s, game).appKey = v;
    return std::nullopt;
  };
}

// The member pointer lets one handler serve both page addresses. They are stored as written, with
// no slash trimmed and no path added.
Apply page(std::string Settings::*field) {
  return [field](const toml::node& n, ClientSettings& s) -> std::optional<std::string> {
    std::string v;
    if (auto e = text(n, v)) return e;
    if (!v.empty() && !isHttpAddress(v))
      return "must be an http:// or https:// address, or \"\" for none";
    s.settings.*field = v;
    return std::nullopt;
  };
}

Apply tableBots() {
  return [](const toml::node& n, ClientSettings& s) -> std::optional<std::string> {
    auto v = n.as_integer();
    if (!v || v->get() < 0 || v->get() > kMaxTableBots)
      return "must be a whole number from 0 to " + std::to_string(kMaxTableBots);
    s.tableBots = int(v->get());
    return std::nullopt;
  };
}

Apply renderer() {
  return [](const toml::node& n, ClientSettings& s) -> std::optional<std::string> {
    std::string v;
    if (auto e = text(n, v)) return e;
    // The match is exact, so "GPU" is refused.
    if (v != "auto" && v != "gpu" && v != "software")
      return "must be \"auto\", \"gpu\" or \"software\", not \"" + v + "\"";
    s.renderer = v;
    return std::nullopt;
  };
}

Apply caFile() {
  return [](const toml::node& n, ClientSettings& s) -> std::optional<std::string> {
    std::string v;
    if (auto e = text(n, v)) return e;
    // With the error code, a failed lookup gives false instead of throwing. A relative name is
    // resolved from the working directory, not from the settings file's folder.
    std::error_code ec;
    if (!v.empty() && !std::filesystem::is_regular_file(v, ec))
      return "must name a PEM file that exists, or \"\" for none, not \"" + v + "\"";
    s.caFile = v;
    return std::nullopt;
  };
}

Apply roomTls() {
  return [](const toml::node& n, ClientSettings& s) -> std::optional<std::string> {
    auto v = n.as_boolean();
    if (!v) return "must be true or false";
    s.roomTls = v->get();
    return std::nullopt;
  };
}

// Adds no escapes, so it suits only text without quotes or backslashes.
std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}
std::string base(const std::string& url, const char* path) {
  const std::string p = path;
  return url.size() > p.size() && url.compare(url.size() - p.size(), p.size(), p) == 0
             ? url.substr(0, url.size() - p.size())
             : url;
}

// The order here is the order of the template and of the names listed for an unknown setting.
std::vector<Key> makeKeys() {
  std::vector<Key> k = {
      {"account_backend",
       "Account backend (log-in, sign-up, balance); \"/app/index.php\" is added.",
       [](const ClientSettings& s) { return quoted(base(s.settings.accountUrl, kAccountPath)); },
       backend(true)},
      {"ludo_backend", "Ludo backend (Ludo balance, payouts); \"/app/ludo/index.php\" is added.",
       [](const ClientSettings& s) { return quoted(base(s.settings.ludoUrl, kLudoPath)); },
       backend(false)},
      {"store_url", "Store page: opened by the update prompt, sent with invitations.",
       [](const ClientSettings& s) { return quoted(s.settings.storeUrl); },
       page(&Settings::storeUrl)},
      {"social_url", "Community page opened from the Ludo lobby.",
       [](const ClientSettings& s) { return quoted(s.settings.socialUrl); },
       page(&Settings::socialUrl)},
      {"table_bots",
       "Bots that take the free seats of a public Ludo table where you have waited a\n"
       "# few seconds, when the client runs its own servers: 0 (none) to 12.\n"
       "# ZENVORA_TABLE_BOTS in the environment overrides it.",
       [](const ClientSettings& s) { return std::to_string(s.tableBots); }, tableBots()},
      {"renderer",
       "How the window draws: \"auto\" uses the GPU when there is one (SDL's software\n"
       "# renderer when OpenGL itself runs on the processor, as under Xvfb), \"gpu\"\n"
       "# always the GPU renderer, \"software\" always the software one.",
       [](const ClientSettings& s) { return quoted(s.renderer); }, renderer()},
      {"ca_file",
       "Certificates (a PEM file) the client trusts for https backends and TLS room\n"
       "# servers besides the system's, such as the authority of your own servers;\n"
       "# \"\" for none.",
       [](const ClientSettings& s) { return quoted(s.caFile); }, caFile()},
      {"room_tls",
       "Reach the room servers over TLS (wss), for servers started with --tls-cert;\n"
       "# their certificate must name the room host. The client's own servers stay plain.",
       [](const ClientSettings& s) { return std::string(s.roomTls ? "true" : "false"); },
       roomTls()},
  };
  // Each game's room server, after the backends.
  std::vector<Key> rooms;
  // The prefix "ludo" gives ludo_room_host, ludo_room_port and ludo_app_key.
  for (const GameServiceKeys& g : gameServiceKeys()) {
    const std::string game = g.game, prefix = g.prefix;
    rooms.push_back(
        {prefix + "_room_host", g.hostHelp,
         [game](const ClientSettings& s) { return quoted(s.settings.service(game).roomHost); },
         host(game)});
    rooms.push_back({prefix + "_room_port", nullptr,
                     [game](const ClientSettings& s) {
                       return std::to_string(s.settings.service(game).roomPort);
                     },
                     port(game)});
    rooms.push_back(
        {prefix + "_app_key", g.keyHelp,
         [game](const ClientSettings& s) { return quoted(s.settings.service(game).appKey); },
         appKey(game)});
  }
  // The 2 counts the backend entries at the head of the list; change it if entries are added or
  // removed there.
  k.insert(k.begin() + 2, rooms.begin(), rooms.end());
  return k;
}

// Built on first use and not changed afterwards, so pointers to its entries stay valid.
const std::vector<Key>& keys() {
  static const std::vector<Key> k = makeKeys();
  return k;
}

std::string lineOf(const std::string& name, const toml::source_region& where) {
  return name + " line " + std::to_string(where.begin.line);
}

}  // namespace

// The one list of games: the setting keys and the default services both come from it, so a new
// game needs only an entry here.
const std::vector<GameServiceKeys>& gameServiceKeys() {
  static const std::vector<GameServiceKeys> games = {
      {wire::ludo::kGame,
       "ludo",
       "Ludo room server.",
       "Application key of the Ludo room server: 20 letters or digits.",
       {"127.0.0.1", wire::ludo::kDefaultRoomPort, wire::room::kDefaultAppKey}},
      {wire::teenpatti::kGame,
       "teenpatti",
       "Teen Patti room server.",
       "Application key of the Teen Patti room server.",
       {"127.0.0.1", wire::teenpatti::kDefaultRoomPort, wire::room::kDefaultAppKey}},
  };
  return games;
}

Settings defaultSettings() {
  Settings s;
  for (const GameServiceKeys& g : gameServiceKeys()) s.games[g.game] = g.defaults;
  return s;
}

// All or nothing: on an error out is untouched, and settings absent from the text keep what out
// held on entry.
Error parseSettings(const std::string& text, const std::string& name, ClientSettings& out) {
  toml::table table;
  try {
    // Syntax errors land in the catch, as does a key given twice, which TOML forbids.
    table = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    return Error::because(lineOf(name, e.source()) + ": " + std::string(e.description()));
  }
  ClientSettings next = out;
  // The table is ordered by key, so of two faulty settings the first by name is reported, not the
  // first by line.
  for (auto&& [key, value] : table) {
    const std::string k(key.str());
    const Key* known = nullptr;
    // Only top-level keys are looked up; a section header such as [ludo] is reported as the
    // unknown setting "ludo".
    for (const auto& candidate : keys())
      if (k == candidate.name) known = &candidate;
    if (!known) {
      std::string names;
      for (const auto& candidate : keys())
        names += std::string(names.empty() ? "" : ", ") + candidate.name;
      return Error::because(lineOf(name, key.source()) + ": unknown setting \"" + k +
                            "\" (the settings are " + names + ")");
    }
    if (auto why = known->apply(value, next))
      return Error::because(lineOf(name, value.source()) + ": " + k + " " + *why);
  }
  // One reference server answers both endpoints, so naming one backend names
  // the other at the same address.
  const bool account = table.contains("account_backend"), ludo = table.contains("ludo_backend");
  if (account && !ludo)
    next.settings.ludoUrl = base(next.settings.accountUrl, kAccountPath) + kLudoPath;
  if (ludo && !account)
    next.settings.accountUrl = base(next.settings.ludoUrl, kLudoPath) + kAccountPath;
  out = std::move(next);
  return {};
}

Error readSettingsFile(const std::filesystem::path& file, ClientSettings& out) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error::because(file.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return parseSettings(ss.str(), file.string(), out);
}

Error applyTableBotsVariable(const char* value, ClientSettings& out) {
  if (!value || !*value) return {};
  const std::string v = value;
  // Stays -1 for text that is not a number, so the range test below catches both kinds of bad
  // value.
  int n = -1;
  // Two digits at most keep stoi from overflowing: "12" is taken, "13" fails the range test, and
  // "+3" and "003" are never converted.
  if (v.size() <= 2 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
    n = std::stoi(v);
  if (n < 0 || n > kMaxTableBots)
    return Error::because(std::string(kTableBotsVariable) + " must be a whole number from 0 to " +
                          std::to_string(kMaxTableBots) + ", not \"" + v + "\"");
  out.tableBots = n;
  return {};
}

// Each setting is written behind a "#", so an unedited template parses as an empty table and
// changes nothing.
std::string settingsTemplate() {
  const ClientSettings defaults;
  std::string t =
      "# Zenvora settings. Every setting is optional: one left out (or behind a\n"
      "# \"#\") keeps the default shown here. Remove the \"#\" to change it.\n"
      "#\n"
      "# With neither backend given, the client starts its own reference servers\n"
      "# on this machine, so it plays at once. Naming one backend uses the same\n"
      "# address for the other; the addresses shown are those of a zenvora-server\n"
      "# started on this machine with its defaults.\n";
  for (const auto& k : keys()) {
    if (k.help) t += "\n# " + std::string(k.help) + "\n";
    t += "# " + k.name + " = " + k.shown(defaults) + "\n";
  }
  return t;
}

// An existing file is left as it is, which keeps the user's edits.
Error writeSettingsTemplate(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) return {};
  std::ofstream outFile(file, std::ios::binary);
  outFile << settingsTemplate();
  // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the test
  // below. A failed open shows there too.
  outFile.close();
  if (!outFile) return Error::because(file.string() + ": cannot be written");
  return {};
}

}  // namespace zv::app
