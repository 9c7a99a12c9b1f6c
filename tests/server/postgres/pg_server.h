#pragma once
// A real PostgreSQL server for a test program: started once, on first use,
// from the installed binaries (/usr/lib/postgresql/*/bin) in a temporary
// folder, listening on a free loopback port; stopped and removed at exit.
// PostgreSQL refuses to run as root, so under root the server runs as the
// postgres system user (from the Debian package), else as nobody, in a
// folder that user owns. Each test takes a schema of its own.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace zv::server::postgres::testing {

class PgServer {
 public:
  // The program's server; nullptr when PostgreSQL is not installed (why()
  // says so). Fails the test program when installed but it cannot start.
  static PgServer* get();
  static std::string why();
  // The newest installed server's bin folder, "" when none.
  static std::string binFolder();

  ~PgServer();
  // A new empty schema, and a URI whose connections work in it.
  std::string freshSchemaUri();
  // The URI of the database itself (public schema).
  std::string uri() const;
  int port() const { return port_; }
  // Stops the server (a fast shutdown: open transactions roll back), keeps
  // it down for `down`, and starts it again on the same port and data (a
  // restart under running clients); true when it answers again.
  bool restart(std::chrono::milliseconds down = {});

 private:
  PgServer() = default;
  bool start();
  void stop();
  bool waitReady(int seconds);

  std::string bin_, dir_, user_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  int port_ = 0;
  pid_t pid_ = -1;
  int schemas_ = 0;
};

}  // namespace zv::server::postgres::testing
