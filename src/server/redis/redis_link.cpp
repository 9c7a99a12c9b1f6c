/*
 * Wraps one hiredis connection that is opened on demand and thrown away after a transport failure.
 * command(), blocking() and script() all end in run(), which connects if needed, sets the deadline
 * for this call, sends the arguments and copies the reply into a RedisValue. Errors come back as
 * values of kind Error. ctx_ belongs to the thread that runs commands; interrupt() reaches only
 * the socket number, under fdMu_.
 */
#include "server/redis/redis_link.h"

#include <hiredis/hiredis.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <charconv>

namespace zv::server::redis {
namespace {

timeval toTimeval(std::chrono::milliseconds d) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(d.count() / 1000);
  // 1500 ms become 1 s and 500000 microseconds.
  tv.tv_usec = static_cast<suseconds_t>((d.count() % 1000) * 1000);
  return tv;
}

RedisValue fail(std::string why) {
  RedisValue v;
  v.kind = RedisValue::Kind::Error;
  v.text = std::move(why);
  return v;
}

// Copies the whole reply, nested arrays included, so the caller can free the hiredis reply
// straight away. Text is taken by length and may hold zero bytes.
RedisValue convert(const redisReply* r) {
  RedisValue v;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      v.kind = RedisValue::Kind::Integer;
      v.integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      v.kind = RedisValue::Kind::String;
      v.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      v.kind = RedisValue::Kind::Error;
      v.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      v.kind = RedisValue::Kind::Array;
      v.items.reserve(r->elements);
      for (std::size_t i = 0; i < r->elements; ++i) v.items.push_back(convert(r->element[i]));
      break;
    default:
      break;  // nil
  }
  return v;
}

}  // namespace

std::optional<RedisAddress> parseRedisAddress(const std::string& url) {
  const std::string scheme = "redis://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  std::string rest = url.substr(scheme.size());
  // One trailing slash is allowed. Anything that would carry credentials, a database number or
  // options is refused, not ignored.
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty() || rest.find_first_of("/@?#") != std::string::npos) return std::nullopt;
  RedisAddress a;
  const auto colon = rest.rfind(':');
  a.host = rest.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string port = rest.substr(colon + 1);
    int p = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    // The port must be digits to its end: "7000" passes, while "70x", "0", "65536" and an empty
    // port do not.
    if (ec != std::errc() || end != port.data() + port.size() || p < 1 || p > 65535)
      return std::nullopt;
    a.port = p;
  }
  if (a.host.empty()) return std::nullopt;
  return a;
}

const std::string& RedisValue::str(std::size_t i) const {
  // A lasting empty string, so that a reference can be returned for a missing item.
  static const std::string none;
  if (i >= items.size() || items[i].kind != Kind::String) return none;
  return items[i].text;
}

RedisLink::RedisLink(RedisAddress address, std::chrono::milliseconds timeout)
    : address_(std::move(address)), timeout_(timeout) {}

RedisLink::~RedisLink() {
  drop();
}

bool RedisLink::connect(std::string& error) {
  if (ctx_) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now < retryAt_) {
    error = "unreachable a moment ago";
    return false;
  }
  redisContext* c =
      redisConnectWithTimeout(address_.host.c_str(), address_.port, toTimeval(timeout_));
  if (!c || c->err) {
    error = c ? c->errstr : "out of memory";
    if (c) redisFree(c);
    // The pause is the timeout, but at most 250 ms: a 2 s timeout gives 250 ms, a 100 ms one gives
    // 100 ms.
    retryAt_ = now + std::min(timeout_, std::chrono::milliseconds(250));
    return false;
  }
  redisEnableKeepAlive(c);
  ctx_ = c;
  std::lock_guard lock(fdMu_);
  fd_ = c->fd;
  return true;
}

void RedisLink::drop() {
  if (!ctx_) return;
  {
    // The number is withdrawn before redisFree closes the socket; otherwise interrupt() could shut
    // down another socket that was given the same number.
    std::lock_guard lock(fdMu_);
    fd_ = -1;
  }
  redisFree(ctx_);
  ctx_ = nullptr;
}

void RedisLink::interrupt() {
  std::lock_guard lock(fdMu_);
  // Shutting down wakes a blocked read but frees nothing; the thread that runs the command sees it
  // fail and drops the context itself.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

RedisValue RedisLink::run(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
  std::string error;
  if (!connect(error)) return fail("cannot reach redis at " + address_.text() + ": " + error);
  // Set on every call, because blocking() leaves a longer deadline behind on the same connection.
  if (redisSetTimeout(ctx_, toTimeval(timeout)) != REDIS_OK) {
    drop();
    return fail("cannot set the deadline of a redis call");
  }
  std::vector<const char*> argv;
  std::vector<std::size_t> lens;
  argv.reserve(args.size());
  lens.reserve(args.size());
  for (const auto& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  auto* r = static_cast<redisReply*>(
      redisCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lens.data()));
  if (!r) {
    // The message lives inside the context, so it is copied before drop(). An error reply from the
    // server is not null and keeps the connection.
    std::string why = ctx_->errstr;
    drop();
    return fail("redis at " + address_.text() + ": " + (why.empty() ? "no answer" : why));
  }
  RedisValue v = convert(r);
  freeReplyObject(r);
  return v;
}

RedisValue RedisLink::command(const std::vector<std::string>& args) {
  return run(args, timeout_);
}

RedisValue RedisLink::blocking(const std::vector<std::string>& args,
                               std::chrono::milliseconds wait) {
  return run(args, wait + timeout_);
}

RedisValue RedisLink::script(const std::string& source, const std::vector<std::string>& args) {
  // Two rounds are enough for a restarted server: the first finds the digest forgotten and erases
  // it, the second loads the script and calls it again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto known = shas_.find(source);
    if (known == shas_.end()) {
      RedisValue loaded = command({"SCRIPT", "LOAD", source});
      if (loaded.kind != RedisValue::Kind::String) return loaded.ok() ? fail("no digest") : loaded;
      known = shas_.emplace(source, loaded.text).first;
    }
    // The "0" is the number of keys, so all that follows reaches the script as ARGV.
    std::vector<std::string> call{"EVALSHA", known->second, "0"};
    call.insert(call.end(), args.begin(), args.end());
    RedisValue v = command(call);
    if (v.kind == RedisValue::Kind::Error && v.text.rfind("NOSCRIPT", 0) == 0) {
      shas_.erase(known);  // a restarted server forgot it
      continue;
    }
    return v;
  }
  return fail("redis keeps forgetting a script");
}

}  // namespace zv::server::redis
