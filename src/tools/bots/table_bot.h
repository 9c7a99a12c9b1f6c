#pragma once
// TableBot: what a fleet (BotFleet, TableFiller) asks of a bot of any game:
// start looking for tables, stop after the game under way or at once, and
// say how it stands. Every call runs on the bots' loop.
#include <cstdint>

#include "tools/bots/bot_identity.h"
#include "tools/bots/bot_loop.h"

namespace zv::bots {

class TableBot {
 public:
  virtual ~TableBot() = default;
  // Starts looking for a table after delay.
  virtual void start(BotLoop::Clock::duration delay = {}) = 0;
  // No new table: the game under way is played to its end, then the bot
  // leaves and stops.
  virtual void stop() = 0;
  // Leaves whatever table it is at now, a game under way too, and stops.
  virtual void abandon() = 0;
  virtual bool stopped() const = 0;
  // The room connection broke and is being recovered.
  virtual bool connectionLost() const = 0;
  // The coins this bot has at stake in a game under way (0 outside one).
  virtual std::int64_t feeInPlay() const = 0;
  virtual const BotIdentity& identity() const = 0;
};

}  // namespace zv::bots
