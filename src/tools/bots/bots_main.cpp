// zenvora-bots: headless Ludo or Teen Patti players against a room server (see kBotsUsage).
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "platform/temp_folder.h"
#include "server/accounts/store.h"
#include "tools/bots/bot_fleet.h"
#include "tools/bots/bots_options.h"
#include "tools/bots/log_capture.h"
#include "tools/local_servers.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace {

using zv::bots::FleetOptions;

// One set serves both main's blocking and the waiter's sigtimedwait: a signal waited for but not
// blocked could take its default action and end the process.
sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Ctrl-C (or SIGTERM) ends the play early, a second one the matches too. The
// signals are blocked in every thread (main blocks them before any starts),
// and this one waits for them.
class StopSignals {
 public:
  // The thread starts in the body, after set_ and done_ have their values, and uses fleet by
  // reference, so the fleet must outlive this object.
  explicit StopSignals(zv::bots::BotFleet& fleet) : set_(stopSignals()) {
    waiter_ = std::thread([this, &fleet] {
      const timespec step{0, 200 * 1000 * 1000};
      while (!done_) {
        // Returns the signal's number, or -1 once 200 ms pass without one; the timeout is what
        // lets the loop notice done_.
        if (sigtimedwait(&set_, nullptr, &step) > 0) fleet.interrupt();
      }
    });
  }
  // The join takes up to one 200 ms step, and after it no interrupt() can reach the fleet.
  ~StopSignals() {
    done_ = true;
    waiter_.join();
  }

 private:
  sigset_t set_;
  std::atomic<bool> done_{false};
  std::thread waiter_;
};

// A store that cannot be read yields nullopt and a line on standard error, so the exception does
// not travel up into the fleet's run.
std::optional<FleetOptions::ServerCoins> coinsOf(zv::server::Store& store) {
  try {
    return FleetOptions::ServerCoins{store.ludoFeesHeld(), store.ludoCommissions()};
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zenvora-bots: cannot read the server's store: %s\n", e.what());
    return std::nullopt;
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = zv::bots::parseBotsCommand(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.command) {
    std::fprintf(stderr, "zenvora-bots: %s\n%s", parsed.error.c_str(), zv::bots::kBotsUsage);
    return 2;
  }
  zv::bots::BotsCommand cmd = *parsed.command;
  if (cmd.help) {
    std::cout << zv::bots::kBotsUsage;
    return 0;
  }
  ::signal(SIGPIPE, SIG_IGN);
  const sigset_t stop = stopSignals();
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // A data folder of its own when none is given, gone when the run ends
  // however it ends; declared first, so it outlives the servers using it.
  std::optional<zv::TempFolder> tmp;
  // In-process servers: their log is this process's standard error.
  std::unique_ptr<zv::bots::LogCapture> capture;
  std::unique_ptr<zv::bots::LogTail> tail;
  std::unique_ptr<zv::server::LocalServers> servers;
  std::unique_ptr<zv::server::Store> readStore;
  try {
    if (cmd.local) {
      std::filesystem::path dir = cmd.data;
      if (dir.empty()) dir = tmp.emplace("zenvora-bots").path();
      capture = std::make_unique<zv::bots::LogCapture>(cmd.verbose);
      zv::server::LocalServers::Options o;
      o.hashCost = zv::server::kTestHashCost;  // sign-ups by the hundred
      o.limits.signupsPerAddress = 0;
      servers = std::make_unique<zv::server::LocalServers>(dir, o);
      if (cmd.turnSeconds > 0)
        servers->store().setSetting(zv::server::kLudoTurnSeconds, std::to_string(cmd.turnSeconds));
      cmd.fleet.backend = servers->baseUrl();
      cmd.fleet.roomHost = "127.0.0.1";
      cmd.fleet.roomPort = servers->ludoRoomPort();
      if (cmd.fleet.game == zv::wire::teenpatti::kGame) {
        cmd.fleet.roomPort = servers->teenPattiRoomPort();
        // Enough for the buy-in and a few top-ups (the balance must pass the chaal limit).
        const std::int64_t buyIn = std::max<std::int64_t>(cmd.fleet.buyIn, 128LL * cmd.fleet.boot);
        const std::int64_t wanted = std::min<std::int64_t>(5 * buyIn, 2147483647);
        if (std::stoll(servers->store().setting(zv::server::kStartingBalance)) < wanted)
          servers->store().setSetting(zv::server::kStartingBalance, std::to_string(wanted));
      }
      zv::server::Store* store = &servers->store();
      cmd.fleet.serverCoins = [store] { return coinsOf(*store); };
      zv::bots::LogCapture* c = capture.get();
      cmd.fleet.serverLog = [c] { return c->lines(); };
    } else {
      if (!cmd.store.empty()) {
        readStore =
            std::make_unique<zv::server::Store>(zv::server::sql::Location::postgres(cmd.store));
        zv::server::Store* store = readStore.get();
        cmd.fleet.serverCoins = [store] { return coinsOf(*store); };
      } else if (!cmd.data.empty()) {
        readStore = std::make_unique<zv::server::Store>(zv::server::Store::fileIn(cmd.data));
        zv::server::Store* store = readStore.get();
        cmd.fleet.serverCoins = [store] { return coinsOf(*store); };
      }
      if (!cmd.serverLog.empty()) {
        tail = std::make_unique<zv::bots::LogTail>(cmd.serverLog);
        zv::bots::LogTail* t = tail.get();
        cmd.fleet.serverLog = [t] { return t->lines(); };
      }
    }
  } catch (const std::exception& e) {
    capture.reset();
    std::fprintf(stderr, "zenvora-bots: %s\n", e.what());
    return 2;
  }

  // For scripts that measure the server by phase (bench/ludo_bots/run.sh).
  zv::bots::LogCapture* log = capture.get();
  cmd.fleet.onPhase = [log](const std::string& phase) {
    if (log) return log->say("zenvora-bots: " + phase);
    std::fprintf(stderr, "zenvora-bots: %s\n", phase.c_str());
    std::fflush(stderr);
  };
  zv::bots::BotFleet fleet(cmd.fleet);
  zv::bots::FleetReport report;
  {
    StopSignals stop(fleet);
    report = fleet.run();
  }
  servers.reset();
  capture.reset();
  tmp.reset();
  for (const std::string& s : report.stats.samples)
    std::fprintf(stderr, "zenvora-bots: %s\n", s.c_str());
  std::cout << report.json().dump() << std::endl;
  return report.stats.protocolErrors() == 0 && report.coinsAccounted() ? 0 : 1;
}
