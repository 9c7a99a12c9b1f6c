/*
 * Counts a protocol error under its kind and keeps its text, prefixed with the kind, while the
 * sample list has room.
 */
#include "tools/bots/bot_stats.h"

namespace zv::bots {

void BotStats::error(Error kind, const std::string& text) {
  const char* name = "";
  switch (kind) {
    case Error::Refusal:
      ++refusals;
      name = "refusal";
      break;
    case Error::Unexpected:
      ++unexpected;
      name = "unexpected";
      break;
    case Error::ServerLog:
      ++serverLog;
      name = "server log";
      break;
  }
  // The cap of 20 is shared by the three kinds; past it errors are still counted, without text.
  if (samples.size() < kMaxSamples) samples.push_back(std::string(name) + ": " + text);
}

}  // namespace zv::bots
