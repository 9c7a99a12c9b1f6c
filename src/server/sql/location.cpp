#include "server/sql/location.h"

#include <chrono>
#include <ctime>

#include "server/sql/connection.h"

namespace zv::server::sql {

Location Location::postgres(std::string uri) {
  Location l{std::filesystem::path()};
  l.uri = std::move(uri);
  return l;
}

bool Location::isPostgresUri(std::string_view text) {
  return text.starts_with("postgres://") || text.starts_with("postgresql://");
}

std::string Location::describe() const {
  if (!isPostgres()) return file.string();
  std::string_view rest = uri;
  rest.remove_prefix(rest.find("://") + 3);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view db = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return "postgresql " + std::string(authority.empty() ? "localhost" : authority) + "/" +
         std::string(db);
}

std::string utcNowText() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &tm);
  return out;
}

}  // namespace zv::server::sql
