#pragma once
// An event loop run in rounds, for a thread that serves many connections.
//
// A round runs every handler that is ready (the input that has arrived, the
// deliveries it makes, their writes) until none is left. On a busy thread a
// round that would start sooner than `interval` after the one before waits
// out the rest of the interval first, so the thread wakes at most once an
// interval and what arrives meanwhile is handled, and written, together:
// one wake-up for many frames, and the frames of one connection in one
// write. Waking a sleeping thread costs about as much as a delivery, on
// both sides of a loopback or virtual network. An idle thread waits in the
// reactor and answers at once; input waits at most the interval on a busy
// one, and output never waits for it (a round's writes go in the round).
// A thread at its limit never waits (its rounds take longer than that).
#include <boost/asio/io_context.hpp>

#include <chrono>

namespace zv::server::room {

// Runs io on this thread until it is stopped or out of work, as
// io_context::run() does; interval zero: run() itself.
void runInRounds(boost::asio::io_context& io, std::chrono::microseconds interval);

}  // namespace zv::server::room
