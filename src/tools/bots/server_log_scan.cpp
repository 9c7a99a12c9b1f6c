/*
 * Picks the bot a log line has trouble with, or none. named() cuts the line into words and takes
 * the first one that is in the bot set and stands where the servers put a player's name. trouble()
 * then drops the line if it holds a routine phrase or tells of a leave made on purpose. The bot
 * set is held by reference, so it must outlive the scanner.
 */
#include "tools/bots/server_log_scan.h"

#include <string_view>

namespace zv::bots {

namespace {

// Hyphen, dot and at sign belong to a word, so "bot-1" is looked up whole and not as "bot".
bool wordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '-' || c == '.' || c == '@';
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Whether the text around a word makes it a player's name.
bool namesPlayer(std::string_view before, std::string_view after) {
  // In "room 5: 17 joined", "room " before the 5 fits nothing here, while ": " before the 17 does.
  for (const char* p : {"of ", "from ", "by ", ": "})
    if (endsWith(before, p)) return true;
  if (endsWith(before, "\"")) return after.rfind("\"", 0) == 0;
  if (endsWith(before, "(")) return after.rfind("):", 0) == 0;  // "closed PEER (USER): why"
  return false;
}

bool routine(const std::string& line) {
  static const char* const kRoutine[] = {
      " opened from ",
      " recovered from ",
      "disconnected by the client",
      "closed by the client",
      " joined",
      " left",
      "no room matches these properties",
      " waits for the next table",
      " started: ",
      " won by ",
      " game finished: ",  // a room's record of a finished game
      " rolled three sixes",
      // Teen Patti
      " sits at chair ",
      " leaves the table",
      " adds ",
      " dealt to ",
      " ends in a show: ",
  };
  // Must come before the loop: " left" is in the table and would make this line routine before
  // trouble() could look in left_.
  if (line.find(" left the match") != std::string::npos) return false;
  for (const char* r : kRoutine)
    if (line.find(r) != std::string::npos) return true;
  return false;
}

}  // namespace

std::string ServerLogScan::named(const std::string& line) const {
  for (std::size_t i = 0; i < line.size();) {
    if (!wordChar(line[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && wordChar(line[j])) ++j;
    const std::string word = line.substr(i, j - i);
    const std::string_view all(line);
    if (bots_.count(word) && namesPlayer(all.substr(0, i), all.substr(j))) return word;
    i = j;
  }
  return "";
}

std::string ServerLogScan::trouble(const std::string& line) const {
  std::string who = named(line);
  if (who.empty() || routine(line)) return "";
  if (left_.count(who) && line.find(" left the match") != std::string::npos) return "";
  return who;
}

}  // namespace zv::bots
