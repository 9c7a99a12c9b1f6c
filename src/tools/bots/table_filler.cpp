/*
 * Keeps a set of bots playing on one thread for as long as the object lives. The constructor
 * starts run(), which gets an account, a room client and a bot for each index, starts the bots one
 * after another and drives the loop. The destructor sets stopping_ and interrupts the loop; run()
 * then makes the bots leave, gives them a short time to do so and tears everything down before the
 * join returns.
 */
#include "tools/bots/table_filler.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/net/room_client.h"
#include "tools/bots/ludo_bot.h"
#include "tools/bots/teenpatti_bot.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace zv::bots {

namespace {
constexpr double kLeaveSeconds = 2;  // for the bots to leave their tables at the end
// With the default poll of 5 seconds, three bots start at 5, 5.7 and 6.4 seconds.
constexpr double kStagger = 0.7;     // between the bots' first asks
}  // namespace

TableFiller::TableFiller(FillerOptions options) : options_(std::move(options)) {
  // Started in the body, when the members that run() uses are already constructed.
  thread_ = std::thread([this] { run(); });
}

TableFiller::~TableFiller() {
  // Set before the interrupt, so that a loop woken by it finds its stop condition true.
  stopping_ = true;
  loop_.interrupt();
  thread_.join();
}

void TableFiller::run() {
  BotStats stats;  // a person plays here: nobody reads the figures
  std::set<std::string> fleet;
  std::vector<std::unique_ptr<net::RoomClient>> rooms;
  std::map<std::string, std::int64_t> tableRounds;
  // Declared last because the bots are built with references to the objects above; on an early
  // exit they are destroyed first.
  std::vector<std::unique_ptr<TableBot>> bots;
  auto identity = [this](int index, bool fresh) -> std::optional<BotIdentity> {
    try {
      return options_.identity ? options_.identity(index, fresh) : std::nullopt;
    } catch (const std::exception& e) {
      // An exception leaving the thread's function would end the process, so a failed account only
      // costs this bot.
      loop_.log().warn("TableFiller", std::string("no account for a bot: ") + e.what());
      return std::nullopt;
    }
  };
  const bool teenPatti = options_.game == wire::teenpatti::kGame;
  // Checking stopping_ here spares a shutdown the wait for the remaining accounts.
  for (int i = 0; i < options_.bots && !stopping_; ++i) {
    auto who = identity(i, false);
    if (!who) continue;
    fleet.insert(who->user);
    rooms.push_back(std::make_unique<net::RoomClient>(loop_.queue()));
    if (teenPatti) {
      TeenPattiBotConfig c;
      c.mode = TeenPattiBotConfig::Mode::Filler;
      c.host = options_.host;
      c.port = options_.port;
      c.appKey = options_.appKey;
      c.thinkSeconds = options_.thinkSeconds;
      c.fillerPollSeconds = options_.pollSeconds;
      c.tableWaitSeconds = 120;
      c.seed = static_cast<std::uint64_t>(i) + 1;
      auto bot =
          std::make_unique<TeenPattiBot>(loop_, stats, fleet, tableRounds, c, *who, *rooms.back());
      // Runs on this thread while run() is active, so the reference to fleet holds. Without a
      // fresh account the bot keeps its old identity.
      bot->outOfCoins = [identity, &fleet, i](TeenPattiBot& b) {
        if (auto fresh = identity(i, true)) {
          fleet.insert(fresh->user);
          b.setIdentity(*fresh);
        }
      };
      bots.push_back(std::move(bot));
      continue;
    }
    BotConfig c;
    c.mode = BotConfig::Mode::Filler;
    c.host = options_.host;
    c.port = options_.port;
    c.appKey = options_.appKey;
    c.thinkSeconds = options_.thinkSeconds;
    c.fillerPollSeconds = options_.pollSeconds;
    c.tableWaitSeconds = 120;
    c.seed = static_cast<std::uint64_t>(i) + 1;
    auto bot = std::make_unique<LudoBot>(loop_, stats, fleet, c, *who, *rooms.back());
    bot->outOfCoins = [identity, &fleet, i](LudoBot& b) {
      if (auto fresh = identity(i, true)) {
        fleet.insert(fresh->user);
        b.setIdentity(*fresh);
      }
    };
    bots.push_back(std::move(bot));
  }
  // A person who has just sat down waits a moment before the first bot comes.
  for (std::size_t i = 0; i < bots.size(); ++i)
    bots[i]->start(std::chrono::duration_cast<BotLoop::Clock::duration>(
        std::chrono::duration<double>(options_.pollSeconds + kStagger * static_cast<double>(i))));
  loop_.run(BotLoop::Clock::time_point::max(), [this] { return stopping_.load(); });

  for (auto& b : bots) b->abandon();
  loop_.resume();
  loop_.run(BotLoop::Clock::now() + std::chrono::duration_cast<BotLoop::Clock::duration>(
                                        std::chrono::duration<double>(kLeaveSeconds)),
            [&] {
              // Ends the wait before the two seconds are up once every bot has stopped, and at
              // once if there are no bots.
              return std::all_of(bots.begin(), bots.end(),
                                 [](const auto& b) { return b->stopped(); });
            });
  // Bots go before the room clients they were given by reference.
  bots.clear();
  rooms.clear();
}

}  // namespace zv::bots
