#pragma once
// The narrow SQL seam the account store, the wallet, its ledger and its audit
// run on, so their SQL stays in one place for every database: a connection
// that prepares bound statements, runs transactions, and answers the few
// questions whose SQL differs between databases (is there such a table, the
// schema's version). server/sqlite/ and server/postgres/ implement it.
//
// The SQL written against it is the common part of both dialects: numbered
// parameters ?1, ?2 (rewritten where a database spells them otherwise),
// INSERT ... RETURNING id for new rows, ON CONFLICT for upserts (with the
// updated table's columns named by the table). Parameters are always bound,
// never spliced into the text.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zv::server::sql {

enum class Dialect { Sqlite, Postgres };

// What went wrong, as far as a caller can act on it.
class Error : public std::runtime_error {
 public:
  enum class Kind {
    Other,
    Constraint,  // a unique, check or foreign key constraint refused the row
    Conflict,    // a concurrent transaction won: rolled back, safe to run again
    Lost,        // the connection broke; whether an in-flight commit landed is unknown
  };
  Error(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// How a transaction begins.
enum class Begin {
  Write,      // changes balances: serialized against every other writer
  Snapshot,   // reads only, every figure from one snapshot
  Migration,  // schema changes, one process at a time
};

// One statement of a connection, bound for one use.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual void bind(int i, std::string_view v) = 0;
  virtual void bind(int i, std::int64_t v) = 0;
  // Runs the statement on the first call; true while a row is available.
  virtual bool step() = 0;
  virtual std::string text(int col) = 0;
  virtual std::int64_t integer(int col) = 0;
  virtual bool isNull(int col) = 0;
  // Rows the statement inserted, updated or deleted (after it ran).
  virtual std::int64_t changes() = 0;
};

// One connection, used by one thread at a time.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual Dialect dialect() const = 0;
  // Runs SQL without parameters or rows (may hold several statements).
  virtual void exec(const char* sql) = 0;
  // The statement of a literal (prepared once per connection: sql must live
  // as long as the connection, e.g. a string literal).
  virtual std::unique_ptr<Cursor> prepare(const char* sql) = 0;

  virtual void begin(Begin how) = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  // False once the connection broke; a pool drops it then.
  virtual bool usable() const = 0;

  // The questions whose SQL differs: in the connection's current schema.
  virtual bool hasTable(std::string_view table) = 0;
  virtual bool hasColumn(std::string_view table, std::string_view column) = 0;
  virtual std::int64_t schemaVersion() = 0;
  virtual void setSchemaVersion(std::int64_t version) = 0;
  // The database's own check of its storage: {"ok"} when sound.
  virtual std::vector<std::string> integrityCheck() = 0;
};

// A bound statement: Stmt s(c, "SELECT ... WHERE id = ?1"); s.bind(1, id).
class Stmt {
 public:
  Stmt(Connection& c, const char* sql) : cur_(c.prepare(sql)) {}
  Stmt& bind(int i, std::string_view v) {
    cur_->bind(i, v);
    return *this;
  }
  Stmt& bind(int i, std::int64_t v) {
    cur_->bind(i, v);
    return *this;
  }
  bool step() { return cur_->step(); }  // true while a row is available; throws on an error
  void run() {                          // a statement without rows; throws on an error
    while (cur_->step()) {
    }
  }
  std::int64_t changes() { return cur_->changes(); }
  std::string text(int col) { return cur_->text(col); }
  std::int64_t integer(int col) { return cur_->integer(col); }
  bool isNull(int col) { return cur_->isNull(col); }

 private:
  std::unique_ptr<Cursor> cur_;
};

// A transaction, rolled back when left without commit (or by an exception).
class Transaction {
 public:
  explicit Transaction(Connection& c, Begin how = Begin::Write) : c_(c) { c_.begin(how); }
  ~Transaction() {
    if (!done_) c_.rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    commitSent_ = true;
    c_.commit();
    done_ = true;
  }
  // Whether a commit was sent: if the connection broke since, it may have landed.
  bool commitSent() const { return commitSent_; }

 private:
  Connection& c_;
  bool done_ = false;
  bool commitSent_ = false;
};

// Now in UTC as "YYYY-MM-DD HH:MM:SS", the form of the stores' date columns.
std::string utcNowText();

}  // namespace zv::server::sql
