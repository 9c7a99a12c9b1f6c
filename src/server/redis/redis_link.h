#pragma once
// One connection to a Redis server, used by one thread at a time. Every
// command has a deadline (the link's timeout, for connecting and for each
// reply); a command that fails drops the connection and the next one
// connects again, so a restarted Redis is reached without further ado.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct redisContext;

namespace zv::server::redis {

// redis://HOST[:PORT] (port 6379 when none is given).
struct RedisAddress {
  std::string host;
  int port = 6379;
  std::string text() const { return host + ":" + std::to_string(port); }
};
std::optional<RedisAddress> parseRedisAddress(const std::string& url);

// A reply: nil, an integer, a string (status strings too), an array, or an
// error (the connection's or the server's; text says which).
struct RedisValue {
  enum class Kind { Nil, Integer, String, Array, Error };
  Kind kind = Kind::Nil;
  std::int64_t integer = 0;
  std::string text;
  std::vector<RedisValue> items;

  bool ok() const { return kind != Kind::Error; }
  bool nil() const { return kind == Kind::Nil; }
  // The item at i as text ("" when there is none or it is not a string).
  const std::string& str(std::size_t i) const;
};

class RedisLink {
 public:
  RedisLink(RedisAddress address, std::chrono::milliseconds timeout);
  ~RedisLink();
  RedisLink(const RedisLink&) = delete;
  RedisLink& operator=(const RedisLink&) = delete;

  // Runs one command; connects first when there is no connection.
  RedisValue command(const std::vector<std::string>& args);
  // Runs a Lua script by its digest, loading it when the server does not
  // know it (the first time, and after a restart). args are its ARGV; it
  // names no keys (one Redis server holds them all).
  RedisValue script(const std::string& source, const std::vector<std::string>& args);
  // A blocking command that may wait up to wait for its answer (BLPOP): the
  // reply deadline is wait plus the link's timeout.
  RedisValue blocking(const std::vector<std::string>& args, std::chrono::milliseconds wait);

  // Ends the connection at once, also from another thread while a command
  // of this link waits (which then fails).
  void interrupt();
  const RedisAddress& address() const { return address_; }

 private:
  bool connect(std::string& error);
  RedisValue run(const std::vector<std::string>& args, std::chrono::milliseconds timeout);
  void drop();

  RedisAddress address_;
  std::chrono::milliseconds timeout_;
  redisContext* ctx_ = nullptr;
  std::mutex fdMu_;
  int fd_ = -1;  // guarded by fdMu_: ctx_'s, for interrupt()
  // After a failed connect, calls fail at once until then (no pile of waits).
  std::chrono::steady_clock::time_point retryAt_{};
  std::unordered_map<std::string, std::string> shas_;  // script source -> its digest
};

}  // namespace zv::server::redis
