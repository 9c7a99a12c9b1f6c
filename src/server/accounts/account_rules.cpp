/*
 * Checks and normalises what people type for an account: a mobile number, a name and a password.
 * The functions are independent and keep no state. The two that return text give nothing when the
 * input is refused, so callers must test the result before using it.
 */
#include "server/accounts/account_rules.h"

#include <algorithm>
#include <iterator>

namespace zv::server {
namespace {

// Both ends are included. The search in refused() needs the ranges sorted and not overlapping.
struct Range {
  char32_t first, last;
};

// Unicode categories Cc (control), Cf (format) and Zs, Zl, Zp (separators),
// sorted. The plain space U+0020 is allowed inside a name and checked apart.
constexpr Range kRefused[] = {
    {0x0000, 0x001F},   {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},
    {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

// Finds the last range starting at or before cp and checks its end. For U+0041 that is 0000 to
// 001F, which ends too early, so the letter passes.
bool refused(char32_t cp) {
  auto it = std::upper_bound(std::begin(kRefused), std::end(kRefused), cp,
                             [](char32_t c, const Range& r) { return c < r.first; });
  return it != std::begin(kRefused) && cp <= std::prev(it)->last;
}

// Decodes one code point of valid UTF-8 at s[i] and advances i.
char32_t next(std::string_view s, std::size_t& i) {
  // The lead byte gives the length and the top bits, and each further byte adds six: C3 A9 becomes
  // U+00E9.
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

}  // namespace

// Drops one plus sign and the leading zeros, so "+41791234567" and "0041791234567" give the same
// result. Spaces and dashes are refused.
std::optional<std::string> canonicalMobile(std::string_view typed) {
  if (!typed.empty() && typed.front() == '+') typed.remove_prefix(1);
  if (typed.empty() || typed.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  auto firstSignificant = typed.find_first_not_of('0');
  std::string_view digits = firstSignificant == std::string_view::npos
                                ? std::string_view()
                                : typed.substr(firstSignificant);
  // Counted without the leading zeros: "000123" has three digits and is refused.
  if (digits.size() < 4 || digits.size() > 15) return std::nullopt;
  return std::string(digits);
}

std::optional<std::string> cleanName(std::string_view text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // Only plain spaces are trimmed; those inside the name stay as typed.
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = next(text, i);
    if (cp != U' ' && refused(cp)) return std::nullopt;
  }
  return std::string(text);
}

bool longEnoughPassword(std::string_view utf8) {
  std::size_t chars = 0;
  // Skips UTF-8 continuation bytes, so a three-byte "€" counts as one character.
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  return chars >= kMinPasswordChars;
}

}  // namespace zv::server
