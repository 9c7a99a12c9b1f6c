// The room directory and the matchmaker it reports to: a report delayed on
// its thread is not overtaken by a later one, so no player is counted twice.
#include "server/room/room_directory.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "server/room/relay_logic.h"

namespace zv::server::room::testing {
namespace {

using namespace std::chrono_literals;

// The in-process matchmaker behind a gate: the first occupancy report waits
// (a while at most) for another to come in, as a thread descheduled right
// after its join would, and what the matchmaker then believes is kept.
class GatedMatchmaker final : public Matchmaker {
 public:
  void findOrReserve(const SeatRequest& r, RoomMaker make,
                     std::function<void(SeatOffer)> done) override {
    inner_->findOrReserve(r, std::move(make), std::move(done));
  }
  void release(const Reservation& seat) override { inner_->release(seat); }
  void openRooms(std::function<void(std::vector<OpenRoom>)> done) override {
    inner_->openRooms(std::move(done));
  }
  void opened(const OpenRoom& room) override { inner_->opened(room); }
  void closed(std::uint32_t id) override { inner_->closed(id); }
  void occupancy(std::uint32_t id, int members, std::uint64_t version,
                 std::uint64_t consumed) override {
    std::unique_lock lock(mu_);
    if (held_) {
      // Any later report goes straight in, and the held one hears of it.
      lock.unlock();
      inner_->occupancy(id, members, version, consumed);
      lock.lock();
      ++passed_;
      changed_.notify_all();
      return;
    }
    held_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, 300ms, [&] { return passed_ > 0; });
    lock.unlock();
    std::vector<OpenRoom> then = rooms();
    inner_->occupancy(id, members, version, consumed);
    lock.lock();
    whenHeldOnesTurn_ = std::move(then);
  }

  // Waits until the first report is held at the gate.
  bool waitHeld() {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, 5s, [&] { return held_; });
  }
  std::vector<OpenRoom> rooms() {
    std::vector<OpenRoom> out;
    inner_->openRooms([&](std::vector<OpenRoom> r) { out = std::move(r); });
    return out;
  }
  // The matchmaker's rooms just before the held report went in.
  std::vector<OpenRoom> whenHeldOnesTurn() {
    std::lock_guard lock(mu_);
    return whenHeldOnesTurn_;
  }

 private:
  std::unique_ptr<Matchmaker> inner_ = makeLocalMatchmaker();
  std::mutex mu_;
  std::condition_variable changed_;
  bool held_ = false;  // guarded by mu_: the first report came
  int passed_ = 0;     // guarded by mu_: reports that went in while it was held
  std::vector<OpenRoom> whenHeldOnesTurn_;  // guarded by mu_
};

class RoomDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        std::make_unique<RoomDirectory>(io_.get_executor(), relayEverywhere(), RoomServices{}, 60s,
                                        matchmaker_, *presence_, RoomDirectory::Hooks{});
    runner_ = std::thread([this] { io_.run(); });
  }
  void TearDown() override {
    directory_->closeAll();
    work_.reset();
    io_.stop();
    runner_.join();
  }

  std::shared_ptr<Session> session(const std::string& user) {
    return std::make_shared<Session>(++sessions_, user, 0s, SendQueueLimits{}, io_.get_executor());
  }
  Reservation reserve(const std::string& user, const Properties& props) {
    SeatRequest r;
    r.user = user;
    r.match = SeatRequest::Match::Includes;
    r.properties = props;
    r.mayCreate = false;
    Reservation seat;
    matchmaker_.findOrReserve(r, nullptr, [&](SeatOffer o) { seat = o.seat; });
    return seat;
  }

  GatedMatchmaker matchmaker_;
  std::unique_ptr<Presence> presence_ = makeLocalPresence();
  std::unique_ptr<RoomDirectory> directory_;  // destroyed after io_ (below) lets go of its rooms
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_ =
      boost::asio::make_work_guard(io_);
  std::thread runner_;
  std::int64_t sessions_ = 0;
};

TEST_F(RoomDirectoryTest, ALaterJoinsReportNeverOvertakesAnEarlierOneSoEveryPlayerCountsOnce) {
  const Properties props{{"GAME_TYPE", "2"}};
  auto made = directory_->create("Table", "ludo", 4, props, io_.get_executor());
  ASSERT_EQ(made.result, Result::Success);
  const Reservation a = reserve("a", props), b = reserve("b", props);
  ASSERT_EQ(a.roomId, made.roomId);
  ASSERT_EQ(b.roomId, made.roomId);

  // a's join is reported first and held on its way; b joins meanwhile.
  std::thread first([&] { EXPECT_EQ(directory_->join(session("a"), a.roomId, a).result, 0); });
  ASSERT_TRUE(matchmaker_.waitHeld());
  EXPECT_EQ(directory_->join(session("b"), b.roomId, b).result, 0);
  first.join();

  // Whatever had reached the matchmaker by a's turn counted each of the
  // two once, as a member or as a kept seat: 4 seats, 2 free.
  auto then = matchmaker_.whenHeldOnesTurn();
  ASSERT_EQ(then.size(), 1u);
  EXPECT_EQ(then[0].members + then[0].reserved, 2)
      << then[0].members << " members and " << then[0].reserved << " seats kept";
  auto now = matchmaker_.rooms();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].members, 2);
  EXPECT_EQ(now[0].reserved, 0);
}

}  // namespace
}  // namespace zv::server::room::testing
