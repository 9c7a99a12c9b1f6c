/*
 * Turns a received room text into a checked message and supplies the strict readers for cards,
 * chairs and amounts. The constructor parses the text or reuses the last parse, then takes the
 * tag; receivers read the body through the accessors. Bad input leaves by WireError, so a reader
 * that returns has a value in range. The parse cache is one unlocked static, so messages must be
 * built on the main loop.
 */
#include "teenpatti/table/table_message.h"

#include <limits>

#include "teenpatti/table/base_player_teenpatti.h"
#include "teenpatti/table/tags_teenpatti.h"

namespace zv::teenpatti {

namespace {
// The last parse, shared by the receivers of one raise (main loop only).
struct ParseCache {
  std::string text;
  std::shared_ptr<const WireReader> reader;
};
ParseCache& cache() {
  static ParseCache c;
  return c;
}
}  // namespace

TableMessage::TableMessage(const std::string& sender, const std::string& text) : sender_(sender) {
  ParseCache& c = cache();
  // The null check matters for a first message of empty text, which would otherwise match the
  // cache's empty initial text. A failed parse is cached too, so the next receiver of the same bad
  // text throws without parsing again.
  if (!c.reader || c.text != text) {
    c.reader = std::make_shared<const WireReader>(text);
    c.text = text;
  }
  // Sharing ownership keeps this body alive when a later message replaces the cached reader.
  body_ = c.reader;
  if (!body_->ok()) throw WireError("not a JSON object");
  tag_ = body_->text(ServerTagsTeenpatti::TAG);
}

std::vector<WireReader> TableMessage::records(const std::string& key) const {
  const Json& v = body_->at(key);
  if (!v.is_array()) throw WireError("\"" + key + "\" is not an array");
  std::vector<WireReader> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    // One bad element rejects the whole array, so callers get no partial list.
    if (!e.is_object()) throw WireError("\"" + key + "\" holds an element that is not an object");
    out.push_back(WireReader::of(e));
  }
  return out;
}

bool TableMessage::fromPlayer() const {
  // The exemption comes before the seat lookup, since a seated player may send this tag.
  if (sender_.empty() || tag_ == ServerTagsTeenpatti::GAME_REQUEST) return false;
  return BasePlayerTeenpatti::isSeated(sender_);
}

std::vector<std::string> readCards(const Json& v) {
  if (!v.is_array()) throw WireError("the card array is not an array");
  // Sizes 0 and 3 pass; 1, 2 or 4 throw.
  if (!v.empty() && v.size() != std::size_t(kHandSize))
    throw WireError("the card array holds " + std::to_string(v.size()) + " cards, not " +
                    std::to_string(kHandSize));
  std::vector<std::string> out;
  for (const Json& e : v) {
    const std::string t = WireReader::asText(e);
    const auto code = parseInt32(t);
    if (!code || *code < kNoCard || *code > 51)
      throw WireError("card code \"" + t + "\" is not -1 to 51");
    out.push_back(t);
  }
  return out;
}

std::vector<std::string> readCards(const WireReader& r, const std::string& key) {
  return readCards(r.at(key));
}

int readChair(const WireReader& r, const std::string& key) {
  const std::int32_t c = r.integer(key);
  if (c < 0 || c >= kChairs) throw WireError("chair " + std::to_string(c) + " is not 0 to 5");
  return c;
}

std::int32_t addAmount(std::int32_t a, std::int32_t b) {
  std::int32_t out = 0;
  // The builtin reports overflow without undefined behaviour: 2147483647 + 1 throws, while
  // 2147483646 + 1 returns 2147483647.
  if (__builtin_add_overflow(a, b, &out))
    throw WireError(std::to_string(a) + " + " + std::to_string(b) + " overflows 32 bits");
  return out;
}

std::int32_t subAmount(std::int32_t a, std::int32_t b) {
  std::int32_t out = 0;
  if (__builtin_sub_overflow(a, b, &out))
    throw WireError(std::to_string(a) + " - " + std::to_string(b) + " overflows 32 bits");
  return out;
}

std::int32_t twice(std::int32_t a) {
  // Doubling shares the overflow check, so 1073741823 gives 2147483646 and 1073741824 throws.
  return addAmount(a, a);
}

std::int32_t shownInt(const std::string& text, const char* what) {
  const auto v = parseInt32(text);
  if (!v) throw WireError(std::string(what) + " \"" + text + "\" is not a number");
  return *v;
}

}  // namespace zv::teenpatti
