/*
 * Carries the SQL seam over libpq. prepare() turns SQL text into a named server-side statement
 * kept per connection; the Cursor it returns sends its bound parameters at the first step and then
 * walks the buffered result. A failed statement goes through Connection::fail(), which sorts it by
 * SQLSTATE into an error kind and throws. A Cursor keeps a reference to its Connection, so the
 * connection must outlive it. begin() and commit() also consult process-wide hooks, kept under a
 * mutex.
 */
#include "server/postgres/connection.h"

#include <libpq-fe.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <mutex>
#include <optional>

namespace zv::server::postgres {

namespace {

using Kind = sql::Error::Kind;

std::mutex hooksMu;
TestHooks hooks;
std::atomic<bool> hooksSet{false};

TestHooks currentHooks() {
  // The flag spares the usual case, no hooks, the mutex. The hooks are copied out, so they run
  // with hooksMu free.
  if (!hooksSet.load(std::memory_order_relaxed)) return {};
  std::lock_guard lock(hooksMu);
  return hooks;
}

// Owns one PGresult. libpq takes null in both PQclear and PQresultStatus, so a result that could
// not be allocated is held too, and ok() is false for it.
struct Result {
  explicit Result(PGresult* r) : r(r) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  bool ok() const {
    const auto s = PQresultStatus(r);
    return r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK);
  }
  PGresult* r;
};

// A statement run with its parameters on the first step; its rows read
// from the whole result.
class Cursor final : public sql::Cursor {
 public:
  Cursor(Connection& c, std::string name) : c_(c), name_(std::move(name)) {}
  void bind(int i, std::string_view v) override { param(i) = std::string(v); }
  void bind(int i, std::int64_t v) override { param(i) = std::to_string(v); }
  // row_ starts at -1: with two rows the steps land on 0 and 1 and give true, then 2 gives false.
  // The statement runs once, so a bind after the first step changes nothing. The column readers
  // need a step that gave true.
  bool step() override {
    if (!result_) run();
    return ++row_ < PQntuples(result_->r);
  }
  std::string text(int col) override {
    return std::string(PQgetvalue(result_->r, row_, col),
                       static_cast<std::size_t>(PQgetlength(result_->r, row_, col)));
  }
  std::int64_t integer(int col) override {
    const char* p = PQgetvalue(result_->r, row_, col);
    const char* end = p + PQgetlength(result_->r, row_, col);
    std::int64_t v = 0;
    // A sum comes as numeric ("12" or "12.0"); whole numbers only here.
    auto [stop, ec] = std::from_chars(p, end, v);
    // "12.0" stops at the dot and gives 12; "12x" throws. A NULL reads as empty text and throws as
    // well, so ask isNull() first.
    if (ec != std::errc() || (stop != end && *stop != '.'))
      throw sql::Error(Kind::Other,
                       "postgresql: not a whole number in column " + std::to_string(col));
    return v;
  }
  bool isNull(int col) override { return PQgetisnull(result_->r, row_, col) != 0; }
  std::int64_t changes() override {
    const char* n = result_ ? PQcmdTuples(result_->r) : "";
    // A command that counts no rows gives empty text, on which stoll would throw.
    return *n ? std::stoll(n) : 0;
  }

 private:
  // Indexes start at 1, as in ?1. Binding 3 first grows the list to three, and 1 and 2 go out as
  // NULL unless bound later.
  std::optional<std::string>& param(int i) {
    if (i < 1 || i > 64) throw sql::Error(Kind::Other, "postgresql: parameter out of range");
    if (params_.size() < static_cast<std::size_t>(i)) params_.resize(static_cast<std::size_t>(i));
    return params_[static_cast<std::size_t>(i - 1)];
  }
  void run() {
    std::vector<const char*> values;
    // These pointers borrow from params_, which must not change until the call below returns.
    for (const auto& p : params_) values.push_back(p ? p->c_str() : nullptr);
    result_ = std::make_unique<Result>(PQexecPrepared(c_.raw(), name_.c_str(),
                                                      static_cast<int>(values.size()),
                                                      values.data(), nullptr, nullptr, 0));
    if (!result_->ok()) c_.fail(result_->r, "statement");
  }

  Connection& c_;
  std::string name_;
  std::vector<std::optional<std::string>> params_;
  std::unique_ptr<Result> result_;
  int row_ = -1;
};

}  // namespace

void setTestHooks(TestHooks h) {
  std::lock_guard lock(hooksMu);
  hooks = std::move(h);
  hooksSet = hooks.afterBegin || hooks.cutAfterCommit;
}

// Turns "a = ?12 AND b = '?1'" into "a = $12 AND b = '?1'": only the question mark is swapped, and
// the digits follow as ordinary characters. A doubled quote closes and reopens the quoted text, so
// what follows it stays quoted.
std::string dollarParameters(const char* sql) {
  std::string out;
  char quote = 0;
  for (const char* p = sql; *p; ++p) {
    if (quote) {
      if (*p == quote) quote = 0;
    } else if (*p == '\'' || *p == '"') {
      quote = *p;
    } else if (*p == '?' && p[1] >= '0' && p[1] <= '9') {
      out += '$';
      continue;
    }
    out += *p;
  }
  return out;
}

Connection::Connection(const std::string& uri) {
  // Defaults the URI may override: a connection attempt gives up after 10 s,
  // and a server that stops answering is noticed within about 30 s (not the
  // system's hours), so that no call waits on a dead peer for long.
  const char* keys[] = {"connect_timeout",
                        "keepalives_idle",
                        "keepalives_interval",
                        "keepalives_count",
                        "tcp_user_timeout",
                        "application_name",
                        "dbname",
                        nullptr};
  const char* values[] = {"10", "10", "5", "3", "30000", "zenvora-server", uri.c_str(), nullptr};
  // The final 1 has dbname read as a connection string; its settings win because it comes after
  // the defaults. Ten idle seconds and three probes 5 s apart make about 25 s.
  conn_ = PQconnectdbParams(keys, values, 1);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    // libpq's message names the host and port and the reason, not the password.
    std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    // No destructor runs when a constructor throws, so the connection is freed here, after its
    // message was copied.
    PQfinish(conn_);
    conn_ = nullptr;
    throw sql::Error(Kind::Lost, "cannot connect to postgresql: " + why);
  }
  // libpq prints notices to stderr by default, and CREATE TABLE IF NOT EXISTS raises one whenever
  // the table exists.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
}

Connection::~Connection() {
  PQfinish(conn_);
}

bool Connection::usable() const {
  return conn_ && !cut_ && PQstatus(conn_) == CONNECTION_OK;
}

void Connection::fail(const void* result, const std::string& what) {
  const auto* r = static_cast<const PGresult*>(result);
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  const std::string code = state ? state : "";
  std::string why = r && *PQresultErrorMessage(r) ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  Kind kind = Kind::Other;
  // A dead connection is tested first, since its failures often carry no SQLSTATE. 40001 and 40P01
  // are serialization failure and deadlock; class 23 holds constraint violations, such as 23505
  // for a duplicate key.
  if (!usable() || code.starts_with("08") || code == "57P01" || code == "57P02" || code == "57P03")
    kind = Kind::Lost;
  else if (code == "40001" || code == "40P01")
    kind = Kind::Conflict;
  else if (code.starts_with("23"))
    kind = Kind::Constraint;
  throw sql::Error(kind, "postgresql " + what + ": " + why);
}

void Connection::exec(const char* sql) {
  Result r(PQexec(conn_, sql));
  if (!r.ok()) fail(r.r, "exec");
}

std::unique_ptr<sql::Cursor> Connection::prepare(const char* sql) {
  // The key is the pointer, not the text, so callers must pass string literals. Equal literals at
  // two addresses are merely prepared twice.
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    std::string name = "s" + std::to_string(prepared_.size() + 1);
    Result r(PQprepare(conn_, name.c_str(), dollarParameters(sql).c_str(), 0, nullptr));
    if (!r.ok()) fail(r.r, "prepare");
    it = prepared_.emplace(sql, std::move(name)).first;
  }
  return std::make_unique<Cursor>(*this, it->second);
}

void Connection::begin(sql::Begin how) {
  switch (how) {
    case sql::Begin::Write:
      exec("BEGIN ISOLATION LEVEL SERIALIZABLE");
      if (auto h = currentHooks(); h.afterBegin) h.afterBegin(*this);
      return;
    case sql::Begin::Snapshot:
      exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
      return;
    // The lock belongs to the transaction, so COMMIT, ROLLBACK or a lost connection releases it.
    case sql::Begin::Migration:
      // One migration at a time across processes (a number of our own).
      exec("BEGIN; SELECT pg_advisory_xact_lock(7301246731)");
      return;
  }
}

void Connection::commit() {
  // A serializable transaction may fail as late as here, so its work counts only once this
  // returns.
  exec("COMMIT");
  if (auto h = currentHooks(); h.cutAfterCommit && h.cutAfterCommit()) {
    ::shutdown(PQsocket(conn_), SHUT_RDWR);
    // libpq has not noticed the shutdown yet and would still report a good connection; the flag
    // makes usable() false at once.
    cut_ = true;
    throw sql::Error(Kind::Lost, "postgresql commit: the connection was cut");
  }
}

void Connection::rollback() noexcept {
  // The server rolls back by itself when a connection is lost.
  if (!usable()) return;
  PQclear(PQexec(conn_, "ROLLBACK"));
}

bool Connection::hasTable(std::string_view table) {
  // to_regclass gives NULL for an unknown name instead of an error, and a true boolean arrives as
  // the text "t".
  sql::Stmt s(*this, "SELECT to_regclass(?1) IS NOT NULL");
  s.bind(1, table);
  return s.step() && s.text(0) == "t";
}

bool Connection::hasColumn(std::string_view table, std::string_view column) {
  sql::Stmt s(*this,
              "SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
              "AND table_name = ?1 AND column_name = ?2");
  s.bind(1, table).bind(2, column);
  return s.step();
}

std::int64_t Connection::schemaVersion() {
  exec("CREATE TABLE IF NOT EXISTS zenvora_schema(version BIGINT NOT NULL)");
  sql::Stmt s(*this, "SELECT version FROM zenvora_schema");
  return s.step() ? s.integer(0) : 0;
}

void Connection::setSchemaVersion(std::int64_t version) {
  exec("CREATE TABLE IF NOT EXISTS zenvora_schema(version BIGINT NOT NULL)");
  // Deleting first keeps the table at one row; the caller's transaction makes both statements take
  // effect together.
  sql::Stmt(*this, "DELETE FROM zenvora_schema").run();
  sql::Stmt s(*this, "INSERT INTO zenvora_schema(version) VALUES(?1)");
  s.bind(1, version).run();
}

// The server checks its own pages (and its checksums, where on) as it reads
// them; there is no whole-database check to run from a client.
std::vector<std::string> Connection::integrityCheck() {
  return {"ok"};
}

}  // namespace zv::server::postgres
