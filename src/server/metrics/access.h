#pragma once
// Who may read /metrics. The figures say how busy the servers are and how
// their wallet fares, which is for the operators, not for players:
//   - without a token, only clients on a loopback address (127.0.0.0/8,
//     ::1, and IPv4 loopback mapped into IPv6) may read them;
//   - with a token (`zenvora-server --metrics-token-file FILE`), every
//     request must carry "Authorization: Bearer TOKEN", from any address.
// The token is compared in constant time.
#include <string>
#include <string_view>

namespace zv::server::metrics {

struct Access {
  std::string token;  // "" for loopback clients only
};

enum class Verdict {
  Allowed,
  NeedsToken,  // 401: no token, or a wrong one
  Forbidden,   // 403: not a loopback client, and no token is set
};

Verdict mayRead(const Access& access, std::string_view peer, std::string_view authorization);

// Whether peer (an IP address as text) is a loopback address.
bool loopback(std::string_view peer);

// The token in a file: its first line without surrounding white space; ""
// when the file cannot be read or holds none.
std::string readTokenFile(const std::string& path);

}  // namespace zv::server::metrics
