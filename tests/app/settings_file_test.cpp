// The client's settings file: defaults, values, and errors that name the line.
#include <gtest/gtest.h>

#include <sstream>

#include "app/settings_file.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

using app::ClientSettings;

// Checks how the client's settings are read from a file, parsed from text, written as a template
// and overridden by a variable. The functions under test fill a ClientSettings passed to them and
// return an error that tests false on success, so the tests look at the error first and at the
// fields after it. A failed parse must leave the struct untouched. Whether a backend was named is
// tracked apart from the other values, in backendsConfigured.
TEST(SettingsFile, AMissingFileKeepsEveryDefaultAndConfiguresNoBackend) {
  TempDir dir;
  ClientSettings s;
  // The directory exists but holds no settings.toml, and that counts as success, not as an error.
  ASSERT_FALSE(app::readSettingsFile(dir.path() / "settings.toml", s));
  EXPECT_FALSE(s.backendsConfigured);
  EXPECT_EQ(s.settings.service("ludo").roomPort, 12349);
  // The same number as kDefaultRoomPort in the Teen Patti tags, so client and room server agree
  // when neither is configured.
  EXPECT_EQ(s.settings.service("teenpatti").roomPort, 12317);
  // Compared with a fresh Settings and not with a literal, so the test follows the default if it
  // changes.
  EXPECT_EQ(s.settings.accountUrl, Settings{}.accountUrl);
  EXPECT_EQ(s.tableBots, 3) << "a person alone finds bots at a public table";
}

TEST(SettingsFile, TheTemplateListsEverySettingAndReadsBackAsTheDefaults) {
  TempDir dir;
  const auto file = dir.path() / "settings.toml";
  ASSERT_FALSE(app::writeSettingsTemplate(file));
  ClientSettings s;
  ASSERT_FALSE(app::readSettingsFile(file, s));
  EXPECT_FALSE(s.backendsConfigured) << "everything in the template is commented out";
  const std::string t = app::settingsTemplate();
  // Each key must appear as "# key = ", with a space on both sides of the equals sign. The
  // uncommenting below depends on exactly that form.
  for (const char* key :
       {"account_backend", "ludo_backend", "ludo_room_host", "ludo_room_port", "ludo_app_key",
        "teenpatti_room_host", "teenpatti_room_port", "teenpatti_app_key", "store_url",
        "social_url", "table_bots", "renderer", "ca_file", "room_tls"})
    EXPECT_NE(t.find(std::string("# ") + key + " = "), std::string::npos) << key;
  // Uncommenting every line gives the same values.
  std::string uncommented;
  std::istringstream in(t);
  // Keeps the lines that start with "# " and contain " = ", and cuts the first two characters, so
  // "# table_bots = 3" becomes "table_bots = 3". Other lines, such as plain explanations, are
  // dropped because they would not parse as settings.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("# ", 0) == 0 && line.find(" = ") != std::string::npos)
      uncommented += line.substr(2) + "\n";
  ClientSettings again;
  ASSERT_FALSE(app::parseSettings(uncommented, "settings.toml", again));
  EXPECT_EQ(again.settings.accountUrl, Settings{}.accountUrl);
  EXPECT_EQ(again.settings.ludoUrl, Settings{}.ludoUrl);
  EXPECT_EQ(again.settings.service("teenpatti").appKey, "00000000000000000000");
  EXPECT_EQ(again.settings.service("ludo").roomPort, 12349);
  EXPECT_EQ(again.tableBots, 3);
  EXPECT_FALSE(again.roomTls) << "plain rooms by default";
  // A file that is already there is never overwritten.
  dir.write("settings.toml", "ludo_room_port = 4000\n");
  // Finding the file already there is no error either. The port 4000 read back afterwards shows
  // that its content was kept.
  ASSERT_FALSE(app::writeSettingsTemplate(file));
  ASSERT_FALSE(app::readSettingsFile(file, s));
  EXPECT_EQ(s.settings.games["ludo"].roomPort, 4000);
}

TEST(SettingsFile, ValuesReplaceTheDefaultsAndOneBackendNamesBoth) {
  ClientSettings s;
  ASSERT_FALSE(app::parseSettings(R"(# mine
account_backend = "https://games.example.com/"
ludo_room_host = "rooms.example.com"
ludo_room_port = 443
teenpatti_app_key = "ABCDEFGHIJ0123456789"
teenpatti_room_port = 7000
store_url = "https://store.example/zenvora"
renderer = "software"
room_tls = true
)",
                                  "settings.toml", s));
  EXPECT_EQ(s.renderer, "software");
  EXPECT_TRUE(s.roomTls);
  EXPECT_TRUE(s.backendsConfigured);
  // The setting ends in a slash and the path begins with one, but the joined address has a single
  // slash between them.
  EXPECT_EQ(s.settings.accountUrl, "https://games.example.com/app/index.php");
  // The text has no ludo_backend, so the Ludo address is derived from account_backend.
  EXPECT_EQ(s.settings.ludoUrl, "https://games.example.com/app/ludo/index.php");
  EXPECT_EQ(s.settings.games["ludo"].roomHost, "rooms.example.com");
  EXPECT_EQ(s.settings.games["ludo"].roomPort, 443);
  EXPECT_EQ(s.settings.games["teenpatti"].appKey, "ABCDEFGHIJ0123456789");
  // Each game's keys reach its own service and no other.
  EXPECT_EQ(s.settings.games["teenpatti"].roomPort, 7000);
  // The host given for Ludo must not spill over, so Teen Patti keeps its default.
  EXPECT_EQ(s.settings.games["teenpatti"].roomHost, "127.0.0.1");
  EXPECT_EQ(s.settings.games["ludo"].appKey, "00000000000000000000");
  EXPECT_EQ(s.settings.storeUrl, "https://store.example/zenvora");
  ClientSettings two;
  ASSERT_FALSE(
      app::parseSettings("account_backend = \"http://a.example\"\nludo_backend = "
                         "\"http://b.example\"\n",
                         "settings.toml", two));
  // When both are given, ludo_backend decides the Ludo address. Neither address ends in a slash
  // here, and the path is still joined correctly.
  EXPECT_EQ(two.settings.ludoUrl, "http://b.example/app/ludo/index.php");
}

TEST(SettingsFile, ABadValueIsAnErrorThatNamesItsLineAndChangesNothing) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"ludo_room_port = 12349\n\nludo_room_port2 = 1\n",
       "line 3: unknown setting \"ludo_room_port2\""},
      {"# ports\nludo_room_port = \"12349\"\n", "line 2: ludo_room_port must be a whole number"},
      {"teenpatti_room_port = 70000\n",
       "line 1: teenpatti_room_port must be a whole number from 1"},
      {"\n\nludo_app_key = \"short\"\n", "line 3: ludo_app_key must be 20 letters or digits"},
      {"account_backend = \"ftp://x.example\"\n", "line 1: account_backend must be an http://"},
      {"ludo_room_host = \"a b\"\n", "line 1: ludo_room_host must be a host name"},
      {"store_url = \"store\"\n", "line 1: store_url must be an http:// or https:// address"},
      {"ludo_room_port = 1\nludo_room_port = 2\n", "line 2:"},
      {"ludo_room_port 12349\n", "line 1:"},
      {"[rooms]\nport = 1\n", "line 1: unknown setting \"rooms\""},
      {"table_bots = 13\n", "line 1: table_bots must be a whole number from 0 to 12"},
      {"table_bots = -1\n", "line 1: table_bots must be a whole number from 0 to 12"},
      {"table_bots = \"3\"\n", "line 1: table_bots must be a whole number from 0 to 12"},
      {"renderer = \"vulkan\"\n", "line 1: renderer must be \"auto\", \"gpu\" or \"software\""},
      {"ca_file = \"/no/such/ca.pem\"\n", "line 1: ca_file must name a PEM file that exists"},
      {"ca_file = 1\n", "line 1: ca_file must be text"},
      {"room_tls = \"yes\"\n", "line 1: room_tls must be true or false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ClientSettings s;
    s.settings.games["ludo"].roomPort = 5;
    auto err = app::parseSettings(c.text, "/data/settings.toml", s);
    ASSERT_TRUE(err);
    // Searching backwards from position 0 can match only at the start, so the message must open
    // with the path that was passed in.
    EXPECT_EQ(err.message().rfind("/data/settings.toml line", 0), 0u) << err.message();
    EXPECT_NE(err.message().find(c.says), std::string::npos) << err.message();
    EXPECT_EQ(s.settings.games["ludo"].roomPort, 5)
        << "a bad file leaves the settings as they were";
    EXPECT_FALSE(s.backendsConfigured);
  }
}

TEST(SettingsFile, ACaFileIsTrustedBesidesTheSystemsAndNoBackend) {
  TempDir dir;
  // Just the opening line of a certificate is written. The setting asks for a file that exists,
  // and parsing does not go on to judge the certificate in it.
  const auto ca = dir.write("ca.pem", "-----BEGIN CERTIFICATE-----\n");
  ClientSettings s;
  ASSERT_FALSE(app::parseSettings("ca_file = \"" + ca.string() + "\"\n", "settings.toml", s));
  EXPECT_EQ(s.caFile, ca.string());
  EXPECT_FALSE(s.backendsConfigured);
  EXPECT_EQ(ClientSettings{}.caFile, "") << "the system's store only, by default";
}

TEST(SettingsFile, TableBotsTakeZeroToTwelveAndTheVariableOverridesTheFile) {
  // The two ends of the range; the neighbours just outside, -1 and 13, are among the refused
  // values.
  for (int n : {0, 12}) {
    ClientSettings s;
    ASSERT_FALSE(
        app::parseSettings("table_bots = " + std::to_string(n) + "\n", "settings.toml", s));
    EXPECT_EQ(s.tableBots, n);
    EXPECT_FALSE(s.backendsConfigured) << "the bots are no backend";
  }
  // A null or empty variable counts as not set and keeps the file's 5. Any other text must be a
  // plain number from 0 to 12: "07" is read as 7, but " 3" and "3 " are refused because blanks are
  // not trimmed.
  const struct {
    const char* value;  // of ZENVORA_TABLE_BOTS; null when not set
    int bots;           // -1: an error
  } cases[] = {
      {nullptr, 5}, {"", 5},   {"0", 0},   {"12", 12}, {"07", 7},   {"13", -1},
      {"-1", -1},   {"x", -1}, {" 3", -1}, {"3 ", -1}, {"100", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(not set)");
    ClientSettings s;
    // Five differs from the default of 3, so a value that was kept cannot be mistaken for one that
    // was reset.
    s.tableBots = 5;  // from the file
    auto err = app::applyTableBotsVariable(c.value, s);
    // A valid count is never below 0, so a negative number in the table is free to mark the rows
    // that must fail.
    if (c.bots < 0) {
      ASSERT_TRUE(err);
      EXPECT_NE(err.message().find("ZENVORA_TABLE_BOTS must be a whole number from 0 to 12"),
                std::string::npos)
          << err.message();
      EXPECT_EQ(s.tableBots, 5) << "a bad value changes nothing";
    } else {
      EXPECT_FALSE(err) << err.message();
      EXPECT_EQ(s.tableBots, c.bots);
    }
  }
}

}  // namespace
}  // namespace zv::test
