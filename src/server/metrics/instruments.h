#pragma once
// The instruments behind /metrics: counters, gauges and histograms that the
// servers' threads change on their hot paths and a scrape reads.
//
// Counters and histograms are sharded: each thread adds to a cell of its own
// (a relaxed atomic on a cache line of its own), and a read sums the cells,
// so a delivery costs one uncontended atomic add and never a lock. A read is
// not a snapshot: values added while it runs may or may not be in it, and a
// histogram's count is the sum of its buckets as read, so it always equals
// its +Inf bucket. Gauges are one atomic: they change at a connection's or a
// room's opening and closing, not per message.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv::server::metrics {

using Clock = std::chrono::steady_clock;

inline constexpr std::size_t kShards = 16;

// The calling thread's shard (threads take them in turn).
std::size_t shardIndex();

class Counter {
 public:
  void add(std::uint64_t n = 1) { cells_[shardIndex()].v.fetch_add(n, std::memory_order_relaxed); }
  std::uint64_t value() const {
    std::uint64_t sum = 0;
    for (const auto& c : cells_) sum += c.v.load(std::memory_order_relaxed);
    return sum;
  }

 private:
  struct alignas(64) Cell {
    std::atomic<std::uint64_t> v{0};
  };
  std::array<Cell, kShards> cells_{};
};

class Gauge {
 public:
  void add(std::int64_t n = 1) { v_.fetch_add(n, std::memory_order_relaxed); }
  void sub(std::int64_t n = 1) { v_.fetch_sub(n, std::memory_order_relaxed); }
  void set(std::int64_t n) { v_.store(n, std::memory_order_relaxed); }
  std::int64_t value() const { return v_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t> v_{0};
};

// Durations in buckets with upper bounds in seconds (ascending; +Inf is
// implied). Kept in whole nanoseconds, so the sum is exact.
class Histogram {
 public:
  static constexpr std::size_t kMaxBounds = 20;
  explicit Histogram(std::vector<double> boundsSeconds);

  void observe(Clock::duration d) {
    const auto ns = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()));
    std::size_t b = 0;
    while (b < bounds_ && ns > boundsNs_[b]) ++b;
    auto& s = shards_[shardIndex()];
    s.buckets[b].fetch_add(1, std::memory_order_relaxed);
    s.sumNs.fetch_add(ns, std::memory_order_relaxed);
  }
  void observeSince(Clock::time_point start) { observe(Clock::now() - start); }

  struct Reading {
    std::vector<double> bounds;         // seconds, without +Inf
    std::vector<std::uint64_t> counts;  // per bucket, not cumulative; the last is +Inf
    std::uint64_t count = 0;
    double sumSeconds = 0;
  };
  Reading read() const;
  const std::vector<double>& bounds() const { return boundsSeconds_; }

 private:
  struct alignas(64) Shard {
    std::array<std::atomic<std::uint64_t>, kMaxBounds + 1> buckets{};
    std::atomic<std::uint64_t> sumNs{0};
  };
  std::vector<double> boundsSeconds_;
  std::size_t bounds_ = 0;
  std::array<std::uint64_t, kMaxBounds> boundsNs_{};
  std::array<Shard, kShards> shards_{};
};

// Holds one unit of a gauge while it lives (an open connection, a live
// room); release() gives it back early, once.
class OpenCount {
 public:
  explicit OpenCount(Gauge& g) : g_(&g) { g.add(); }
  ~OpenCount() { release(); }
  OpenCount(const OpenCount&) = delete;
  OpenCount& operator=(const OpenCount&) = delete;
  // Any thread.
  void release() {
    if (Gauge* g = g_.exchange(nullptr)) g->sub();
  }

 private:
  std::atomic<Gauge*> g_;
};

}  // namespace zv::server::metrics
