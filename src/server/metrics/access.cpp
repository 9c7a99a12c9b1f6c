/*
 * Decides from a peer's address text and its Authorization header whether it may read the metrics.
 * The configured token picks the rule: when it is empty the address alone decides, and when it is
 * set the address is ignored and the header must carry the token. The token file's line and the
 * header's token go through the same trimming, so white space around either does not affect the
 * match.
 */
#include "server/metrics/access.h"

#include <boost/asio/ip/address.hpp>

#include <fstream>

namespace zv::server::metrics {

namespace {

// Equal in time that depends on the lengths only.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered with OR instead of returning at the first one, so the time does not
  // tell how many leading characters matched.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string_view trim(std::string_view s) {
  const char* space = " \t\r\n";
  const auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

bool loopback(std::string_view peer) {
  boost::system::error_code ec;
  const auto a = boost::asio::ip::make_address(std::string(peer), ec);
  if (ec) return false;
  if (a.is_v4()) return a.to_v4().is_loopback();
  const auto v6 = a.to_v6();
  if (v6.is_v4_mapped())
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).is_loopback();
  return v6.is_loopback();
}

Verdict mayRead(const Access& access, std::string_view peer, std::string_view authorization) {
  if (access.token.empty()) return loopback(peer) ? Verdict::Allowed : Verdict::Forbidden;
  // "Bearer" is case-insensitive; one space or more before the token.
  constexpr std::string_view kScheme = "bearer";
  auto a = trim(authorization);
  // Trimming turns "Bearer " into "Bearer", six characters, which stops here; anything longer
  // makes the index a[6] below valid.
  if (a.size() <= kScheme.size()) return Verdict::NeedsToken;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != kScheme[i]) return Verdict::NeedsToken;
  if (a[kScheme.size()] != ' ') return Verdict::NeedsToken;
  return sameText(trim(a.substr(kScheme.size())), access.token) ? Verdict::Allowed
                                                                : Verdict::NeedsToken;
}

std::string readTokenFile(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  // An unreadable file and an empty one both give "", which mayRead() takes as no token set.
  if (!in || !std::getline(in, line)) return {};
  return std::string(trim(line));
}

}  // namespace zv::server::metrics
