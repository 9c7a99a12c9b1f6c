#pragma once
// ServerLogScan: which lines of a room server's log report trouble with one
// of a fleet's bots.
//
// The servers name a player as "of USER", "from USER", "by USER",
// "(USER):", "\"USER\"" or at the start of what they say about a room ("room 5: USER
// joined"); a bare number elsewhere is a count or an id of something else.
// Lines about a bot's ordinary life (a session opened or ended by the
// client, joining and leaving a room, a search that found no table, waiting
// for the next table, a match started or won, three sixes) are no trouble;
// every other line naming a bot is: a refusal, a removal, a missed turn, a
// lost connection.
#include <set>
#include <string>

namespace zv::bots {

class ServerLogScan {
 public:
  explicit ServerLogScan(const std::set<std::string>& bots) : bots_(bots) {}
  // Bots that left a running match on purpose (at the end of a run): the
  // server's line about that leave is no trouble.
  void leftOnPurpose(std::set<std::string> bots) { left_ = std::move(bots); }
  // The bot a trouble line names, or "" for a line that is no trouble.
  std::string trouble(const std::string& line) const;
  // The first bot the line names, or "".
  std::string named(const std::string& line) const;

 private:
  const std::set<std::string>& bots_;
  std::set<std::string> left_;
};

}  // namespace zv::bots
