/*
 * Hands each thread its shard number and holds the histogram's set-up and summing; observe() in
 * the header fills the shards in between.
 */
#include "server/metrics/instruments.h"

#include <stdexcept>

namespace zv::server::metrics {

std::size_t shardIndex() {
  static std::atomic<std::size_t> next{0};
  // The 17th thread gets shard 0 again and shares its cells with the first; sums stay right
  // because the cells are atomic.
  thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed) % kShards;
  return mine;
}

Histogram::Histogram(std::vector<double> boundsSeconds) : boundsSeconds_(std::move(boundsSeconds)) {
  if (boundsSeconds_.size() > kMaxBounds) throw std::invalid_argument("too many histogram bounds");
  // is_sorted accepts equal neighbours such as {1, 1}, so these need the second test.
  if (!std::is_sorted(boundsSeconds_.begin(), boundsSeconds_.end()) ||
      std::adjacent_find(boundsSeconds_.begin(), boundsSeconds_.end()) != boundsSeconds_.end())
    throw std::invalid_argument("histogram bounds must ascend");
  bounds_ = boundsSeconds_.size();
  // Adding 0.5 rounds to the nearest nanosecond: 0.00005 s becomes 50000, which observe() compares
  // as an integer.
  for (std::size_t i = 0; i < bounds_; ++i)
    boundsNs_[i] = static_cast<std::uint64_t>(boundsSeconds_[i] * 1e9 + 0.5);
}

Histogram::Reading Histogram::read() const {
  Reading r;
  r.bounds = boundsSeconds_;
  r.counts.assign(bounds_ + 1, 0);
  std::uint64_t sumNs = 0;
  for (const auto& s : shards_) {
    for (std::size_t b = 0; b <= bounds_; ++b)
      r.counts[b] += s.buckets[b].load(std::memory_order_relaxed);
    sumNs += s.sumNs.load(std::memory_order_relaxed);
  }
  for (auto c : r.counts) r.count += c;
  r.sumSeconds = static_cast<double>(sumNs) / 1e9;
  return r;
}

}  // namespace zv::server::metrics
