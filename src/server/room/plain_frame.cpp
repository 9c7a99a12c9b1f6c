/*
 * Reads one text frame in a single forward pass and gives either a complete chat or ack, or
 * nothing. The Scanner refuses at the first byte that does not fit; decodePlainFrame() collects
 * the members as they come and judges their combination once the closing brace is reached. Nothing
 * is backed up or repaired, so after a refusal the whole text has to be read afresh by another
 * decoder.
 */
#include "server/room/plain_frame.h"

#include <cstdint>
#include <string>

namespace zv::server::room {

namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}
  bool eat(char c) {
    if (i_ >= s_.size() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  bool atEnd() const { return i_ == s_.size(); }
  bool atQuote() const { return i_ < s_.size() && s_[i_] == '"'; }
  // A string of printable ASCII and the short escapes, after its quote.
  bool string(std::string& out) {
    // Appends to out, so callers pass an empty string; after a refusal out may hold part of the
    // text.
    if (!eat('"')) return false;
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
        return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      switch (s_[i_++]) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        default:
          return false;  // \u and anything else: the full reading
      }
    }
    return false;
  }
  // A whole number of at most 18 digits, no leading zero.
  bool number(std::int64_t& out) {
    const std::size_t from = i_;
    out = 0;
    // digits past the 18th are counted, not added: the number is refused
    for (; i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; ++i_)
      if (i_ - from < 18) out = out * 10 + (s_[i_] - '0');
    const std::size_t digits = i_ - from;
    // 18 digits stay below the int64 limit of about 9.2e18, so out cannot overflow. A lone 0
    // passes, 007 does not.
    return digits > 0 && digits <= 18 && (digits == 1 || s_[from] != '0');
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::optional<Decoded> decodePlainFrame(std::string_view text) {
  Scanner in(text);
  std::string op, message;
  std::int64_t seq = 0, received = 0;
  bool haveSeq = false, haveOp = false, haveMessage = false, haveReceived = false;
  if (!in.eat('{')) return std::nullopt;
  do {
    std::string key;
    // A key is required after the brace and after each comma, so {} and a trailing comma are both
    // refused.
    if (!in.atQuote() || !in.string(key) || !in.eat(':')) return std::nullopt;
    // The have flag sends a second seq past all the branches to the final refusal.
    if (key == "seq" && !haveSeq) {
      haveSeq = in.number(seq);
      if (!haveSeq) return std::nullopt;
    } else if (key == "received" && !haveReceived) {
      haveReceived = in.number(received);
      if (!haveReceived) return std::nullopt;
    } else if (key == "op" && !haveOp) {
      haveOp = in.string(op);
      if (!haveOp) return std::nullopt;
    } else if (key == "message" && !haveMessage) {
      haveMessage = in.string(message);
      if (!haveMessage) return std::nullopt;
    } else {
      return std::nullopt;  // another member, or one given twice
    }
  } while (in.eat(','));
  if (!in.eat('}') || !in.atEnd()) return std::nullopt;
  Decoded d;
  ClientFrame& f = d.frame;
  // Members come in any order, so op is matched against the others only now. A chat with seq 0 or
  // an ack carrying a seq is refused, while an ack may have received 0.
  if (op == "chat" && haveSeq && seq > 0 && haveMessage && !haveReceived) {
    f.op = Op::Chat;
    f.seq = seq;
    f.message = std::move(message);
  } else if (op == "ack" && haveReceived && !haveSeq && !haveMessage) {
    f.op = Op::Ack;
    f.received = received;
  } else {
    return std::nullopt;
  }
  // Moved last, since the comparisons above read op.
  f.opName = std::move(op);
  return d;
}

}  // namespace zv::server::room
