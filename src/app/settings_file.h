#pragma once
// The client's settings file: "settings.toml" in the data folder holds every
// address, port and key the client uses. Each setting is optional; one left
// out keeps its default. When neither backend is given, the client starts the
// reference servers inside itself (the embedded default).
//
//   account_backend = "https://accounts.example.com"   # "/app/index.php" is added
//   ludo_room_port = 12349
//   table_bots = 3        # bots of the embedded servers, 0 to 12
//   ca_file = "/etc/zenvora/ca.pem"   # trusted for https backends and TLS rooms too
//   room_tls = true       # wss to the room servers
//
// A file that cannot be read, or a value of the wrong kind, is an error that
// names the file and the line, so a typo never passes silently.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/error.h"

namespace zv::app {

inline constexpr const char* kSettingsFileName = "settings.toml";
// Overrides the file's table_bots when set (scripts and tests).
inline constexpr const char* kTableBotsVariable = "ZENVORA_TABLE_BOTS";
inline constexpr int kDefaultTableBots = 3;
inline constexpr int kMaxTableBots = 12;

// The games' room servers: the settings.toml keys of each ("PREFIX_room_host",
// "PREFIX_room_port", "PREFIX_app_key"), the template's comments and the
// defaults (those of a zenvora-server started on this machine).
struct GameServiceKeys {
  const char* game;      // the key of Settings::games
  const char* prefix;    // of its settings.toml keys
  const char* hostHelp;  // the template's comments
  const char* keyHelp;
  GameService defaults;
};
const std::vector<GameServiceKeys>& gameServiceKeys();

// The engine's settings at their defaults, every game's room server included.
Settings defaultSettings();

struct ClientSettings {
  Settings settings = defaultSettings();  // the defaults, overlaid with the file
  bool backendsConfigured = false;        // the file names an account or Ludo backend
  // Bots of the embedded servers that take the free seats of a public Ludo
  // table where a person has waited a few seconds (0 to kMaxTableBots).
  int tableBots = kDefaultTableBots;
  // How the window draws: "auto" (the GPU when there is one), "gpu" or "software".
  std::string renderer = "auto";
  // Certificates (PEM) trusted for https backends besides the system's: the
  // authority of an operator's own servers; "" for the system's only.
  std::string caFile;
  // The room servers speak TLS (wss); ignored with the client's own servers,
  // which are plain loopback.
  bool roomTls = false;
};

// Reads file over the defaults into out. A missing file leaves the defaults.
Error readSettingsFile(const std::filesystem::path& file, ClientSettings& out);
// Parses settings text; name is the file name used in error messages.
Error parseSettings(const std::string& text, const std::string& name, ClientSettings& out);
// Applies the value of ZENVORA_TABLE_BOTS (value is getenv's: null or empty
// changes nothing); a value that is not a whole number from 0 to 12 is an
// error that names the variable, and leaves out unchanged.
Error applyTableBotsVariable(const char* value, ClientSettings& out);
// Writes a commented file listing every setting with its default, unless the
// file exists already. Returns an error when it cannot be written.
Error writeSettingsTemplate(const std::filesystem::path& file);
// The template text itself.
std::string settingsTemplate();

}  // namespace zv::app
