#pragma once
// BotStats: what a fleet of bots counts while it plays, on the bots' loop.
//
// Protocol errors come in three kinds: a refusal (a room operation or backend
// request that failed, "ROOM_PRICE" or "REMOVE_PLAYER" for a bot, the server
// playing a bot's decision for it), an unexpected message (not JSON, an
// unknown tag, a game message under a player's id, a message out of the
// order the client screens rely on) and a server log line that names a bot
// (counted by ServerLogScan). The first few of each are kept as samples.
#include <cstdint>
#include <string>
#include <vector>

namespace zv::bots {

struct BotStats {
  enum class Error { Refusal, Unexpected, ServerLog };

  int bots = 0;       // bots that got an account and a session
  int connected = 0;  // bots whose room connection opened at least once
  // Ludo matches, or Teen Patti rounds (from the boot to the winner).
  std::int64_t matchesStarted = 0;   // "START_DEAL" or a boot seen, counted once per table
  std::int64_t matchesFinished = 0;  // results, counted once per table
  std::int64_t wins = 0;             // results naming a bot as the winner
  std::int64_t rolls = 0;            // "DICE_ROLL_DONE" sent
  std::int64_t moves = 0;            // "SELECT_GOTI" sent and moved as chosen
  std::int64_t cuts = 0;             // tokens of bots sent back to the yard
  std::int64_t tokensHome = 0;       // "GOTI_WIN" for a bot's token
  std::int64_t chatsRelayed = 0;     // a bot's own chat that came back under its id
  std::int64_t colorRetries = 0;     // colours chosen again after another took theirs
  std::int64_t tablesAbandoned = 0;  // tables left because they did not fill in time
  std::int64_t reconnects = 0;       // lost connections recovered
  // Teen Patti: the bots' actions, each answered by the server as sent.
  std::int64_t bets = 0;             // blind bets and chaals
  std::int64_t sees = 0;             // "CARD_SHOW_REQUEST"s answered with the hand
  std::int64_t packs = 0;            // packs sent
  std::int64_t shows = 0;            // shows and side shows asked for
  std::int64_t sideShowAnswers = 0;  // side shows answered
  std::int64_t topUps = 0;           // "ADD_COIN"s sent

  std::int64_t refusals = 0, unexpected = 0, serverLog = 0;
  std::vector<std::string> samples;  // "kind: text", the first kMaxSamples

  static constexpr std::size_t kMaxSamples = 20;

  void error(Error kind, const std::string& text);
  std::int64_t protocolErrors() const { return refusals + unexpected + serverLog; }
};

}  // namespace zv::bots
