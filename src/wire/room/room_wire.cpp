/*
 * Turns a client's JSON frame into a ClientFrame and builds the replies. decodeClientFrame() finds
 * the operation, then the sequence number, then reads that operation's fields through Fields.
 * Problems come out in two ways: d.fatal when the frame cannot be taken as a request at all, and
 * frame.invalid for a bad field, with the operation and any sequence number already filled in.
 */
#include "wire/room/room_wire.h"

#include <charconv>

namespace zv::wire::room {
namespace {

struct OpName {
  const char* name;
  Op op;
};
// The names on the wire. An operation missing from this table decodes as Unknown.
constexpr OpName kOps[] = {
    {"connect", Op::Connect},
    {"recover", Op::Recover},
    {"joinRoomWithProperties", Op::JoinWithProperties},
    {"joinOrCreate", Op::JoinOrCreate},
    {"createRoom", Op::CreateRoom},
    {"joinRoom", Op::JoinRoom},
    {"subscribeRoom", Op::SubscribeRoom},
    {"getLiveRoomInfo", Op::LiveRoomInfo},
    {"chat", Op::Chat},
    {"disconnect", Op::Disconnect},
    {"ack", Op::Ack},
};

// Reads the fields of one operation; each reader records the first problem
// in f.invalid and leaves the rest alone.
class Fields {
 public:
  Fields(const Json& j, ClientFrame& f) : j_(j), f_(f) {}

  std::string text(const char* key, std::size_t minBytes, std::size_t maxBytes) {
    auto it = j_.find(key);
    if (it == j_.end() || !it->is_string()) return bad(std::string("\"") + key + "\" must be text");
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() < minBytes || s.size() > maxBytes)
      return bad(std::string("\"") + key + "\" has a bad length");
    return s;
  }
  std::int64_t integer(const char* key, std::int64_t min, std::int64_t max) {
    auto it = j_.find(key);
    if (it == j_.end() || !it->is_number_integer()) {
      bad(std::string("\"") + key + "\" must be a whole number");
      return 0;
    }
    // The parser keeps large positive numbers as unsigned. 9223372036854775808 would turn negative
    // when read as signed, so it is caught before the conversion.
    const bool huge = it->is_number_unsigned() &&
                      it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX);
    const std::int64_t v = huge ? 0 : it->get<std::int64_t>();
    if (huge || v < min || v > max) {
      bad(std::string("\"") + key + "\" is out of range");
      return 0;
    }
    return v;
  }
  std::uint32_t roomId() {
    // Ten characters are enough for the largest 32-bit id, 4294967295. Any problem recorded so
    // far, also by an earlier field, ends the read with 0.
    std::string s = text("roomId", 1, 10);
    if (!f_.invalid.empty()) return 0;
    std::uint32_t id = parseRoomId(s);
    if (id == 0) bad("\"roomId\" must be a room id");
    return id;
  }
  std::int64_t session() {
    std::string s = text("session", 1, 16);
    if (!f_.invalid.empty()) return 0;
    std::int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // "0", "-5" and "12x" are all refused. The returned number means something only while
    // f.invalid is empty.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v <= 0) bad("\"session\" is bad");
    return v;
  }
  Properties properties() {
    Properties out;
    auto it = j_.find("properties");
    if (it == j_.end() || !it->is_object()) {
      bad("\"properties\" must be an object");
      return out;
    }
    // The count is checked before anything is copied. One bad entry drops the whole set, so a
    // partly read one is not returned.
    if (it->size() > kMaxProperties) {
      bad("too many properties");
      return out;
    }
    for (const auto& [k, v] : it->items()) {
      if (k.empty() || k.size() > kMaxPropertyKeyBytes) {
        bad("a property name has a bad length");
        return {};
      }
      if (!v.is_string() || v.get_ref<const std::string&>().size() > kMaxPropertyValueBytes) {
        // The 512 in this message is written by hand and must follow kMaxPropertyValueBytes.
        bad("property \"" + k + "\" must be text of at most 512 bytes");
        return {};
      }
      out[k] = v.get<std::string>();
    }
    return out;
  }

 private:
  std::string bad(std::string why) {
    // Only the first problem is kept. The empty string returned lets text() report and leave in
    // one statement.
    if (f_.invalid.empty()) f_.invalid = std::move(why);
    return {};
  }
  const Json& j_;
  ClientFrame& f_;
};

}  // namespace

std::uint32_t parseRoomId(std::string_view s) {
  // 0 stands for failure, so it cannot be an id. Refusing a leading zero gives each id one
  // spelling: "42" is read, "042" is not. Ten digits fit in 64 bits, so 4294967296 is read whole
  // and then refused by the range test.
  if (s.empty() || s.size() > 10 || s[0] == '0') return 0;
  std::uint64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v == 0 || v > UINT32_MAX) return 0;
  return static_cast<std::uint32_t>(v);
}

Decoded decodeClientFrame(std::string_view text) {
  Decoded d;
  ClientFrame& f = d.frame;
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    d.fatal = "the frame is not a JSON object";
    return d;
  }
  auto op = j.find("op");
  if (op == j.end() || !op->is_string() || op->get_ref<const std::string&>().empty() ||
      op->get_ref<const std::string&>().size() > 64) {
    d.fatal = "the frame names no operation";
    return d;
  }
  f.opName = op->get<std::string>();
  f.op = Op::Unknown;
  // An unlisted name is not fatal: the frame keeps opName and Op::Unknown, and it still needs a
  // sequence number.
  for (const auto& o : kOps)
    if (f.opName == o.name) f.op = o.op;
  Fields r(j, f);
  // Connect, Recover and Ack frames go without a sequence number; for the others it must be a
  // whole number from 1 to INT64_MAX.
  if (f.op != Op::Connect && f.op != Op::Recover && f.op != Op::Ack) {
    auto seq = j.find("seq");
    if (seq == j.end() || !seq->is_number_integer() ||
        (seq->is_number_unsigned() &&
         seq->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) ||
        seq->get<std::int64_t>() <= 0) {
      d.fatal = "the frame has no sequence number";
      return d;
    }
    f.seq = seq->get<std::int64_t>();
  }
  switch (f.op) {
    case Op::Connect:
    case Op::Recover:
      f.version = static_cast<int>(r.integer("version", 0, 1000000));
      // After a bad version the other fields are not read and keep their defaults.
      if (!f.invalid.empty()) break;
      f.appKey = r.text("appKey", 0, kMaxSecretBytes);
      f.user = r.text("user", 1, kMaxUserBytes);
      f.auth = r.text("auth", 0, kMaxSecretBytes);
      if (f.op == Op::Connect) {
        f.recovery = static_cast<int>(r.integer("recovery", 0, 1000000));
      } else {
        f.session = r.session();
        f.received = r.integer("received", 0, INT64_MAX);
      }
      break;
    case Op::Ack:
      f.received = r.integer("received", 0, INT64_MAX);
      // An acknowledgement has no sequence number that an answer could name, so its bad field is
      // made fatal.
      if (!f.invalid.empty()) d.fatal = "the acknowledgement is bad";
      break;
    case Op::JoinWithProperties:
      f.properties = r.properties();
      break;
    case Op::CreateRoom:
      f.name = r.text("name", 0, kMaxNameBytes);
      f.owner = r.text("owner", 0, kMaxNameBytes);
      f.maxUsers = static_cast<int>(r.integer("maxUsers", 1, kMaxRoomUsers));
      f.properties = r.properties();
      break;
    case Op::JoinOrCreate:
      // The name of a room it makes is optional.
      if (j.contains("name")) f.name = r.text("name", 0, kMaxNameBytes);
      f.owner = r.text("owner", 1, kMaxNameBytes);
      f.maxUsers = static_cast<int>(r.integer("maxUsers", 1, kMaxRoomUsers));
      f.properties = r.properties();
      break;
    case Op::JoinRoom:
      f.roomId = r.roomId();
      // Version 3: the seat reservation of a redirect.
      if (j.contains("pass")) f.pass = r.text("pass", 1, kMaxPassBytes);
      break;
    case Op::SubscribeRoom:
    case Op::LiveRoomInfo:
      f.roomId = r.roomId();
      break;
    case Op::Chat:
      // Decoded text is never longer than its JSON form, so the frame's own size sets no further
      // limit on a chat message.
      f.message = r.text("message", 0, text.size());
      break;
    case Op::Disconnect:
    case Op::Unknown:
      break;
  }
  return d;
}

Json reply(std::string_view op, int result) {
  Json j;
  j["op"] = op;
  j["result"] = result;
  return j;
}

Json failure(std::string_view op, int result, std::string_view reason) {
  Json j = reply(op, result);
  j["reason"] = reason;
  return j;
}

std::string text(const Json& j) {
  // Ill-formed UTF-8 in a reply is replaced with U+FFFD, so writing it out does not throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zv::wire::room
