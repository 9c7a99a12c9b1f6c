#include "pg_server.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zv::server::postgres::testing {

namespace {

// The newest installed server's bin folder, "" when none.
std::string findBin() {
  glob_t g{};
  std::string best;
  if (::glob("/usr/lib/postgresql/*/bin/postgres", 0, nullptr, &g) == 0) {
    int bestVersion = -1;
    for (std::size_t i = 0; i < g.gl_pathc; ++i) {
      std::filesystem::path p(g.gl_pathv[i]);
      const int v = std::atoi(p.parent_path().parent_path().filename().c_str());
      if (v > bestVersion && ::access((p.parent_path() / "initdb").c_str(), X_OK) == 0) {
        bestVersion = v;
        best = p.parent_path().string();
      }
    }
  }
  ::globfree(&g);
  return best;
}

int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// Runs argv as uid/gid in folder dir (the test's own folder may be closed to
// that user) with output to log; the child's pid.
pid_t spawn(const std::vector<std::string>& argv, uid_t uid, gid_t gid, const std::string& dir,
            const std::string& log) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
  }
  ::setsid();
  if (::geteuid() == 0 &&
      (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
    ::_exit(126);
  // Gone with the test program, even when it crashes.
  ::prctl(PR_SET_PDEATHSIG, SIGINT);
  if (::chdir(dir.c_str()) != 0) ::_exit(125);
  ::execv(args[0], args.data());
  ::_exit(127);
}

int waitExit(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readFile(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

std::unique_ptr<PgServer>& instance() {
  static std::unique_ptr<PgServer> server;
  return server;
}

}  // namespace

std::string PgServer::binFolder() {
  return findBin();
}

std::string PgServer::why() {
  return "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/postgres; "
         "scripts/setup.sh installs it)";
}

PgServer* PgServer::get() {
  static bool tried = false;
  if (tried) return instance().get();
  tried = true;
  const std::string bin = findBin();
  if (bin.empty()) return nullptr;
  std::unique_ptr<PgServer> s(new PgServer());
  s->bin_ = bin;
  if (::geteuid() == 0) {
    const passwd* pw = ::getpwnam("postgres");
    if (!pw) pw = ::getpwnam("nobody");
    if (!pw) throw std::runtime_error("no unprivileged user to run PostgreSQL as");
    s->user_ = pw->pw_name;
    s->uid_ = pw->pw_uid;
    s->gid_ = pw->pw_gid;
  }
  char tmpl[] = "/tmp/zv-pg-XXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error("cannot make a folder for PostgreSQL");
  s->dir_ = tmpl;
  if (::geteuid() == 0 && ::chown(s->dir_.c_str(), s->uid_, s->gid_) != 0)
    throw std::runtime_error("cannot give the PostgreSQL folder to " + s->user_);
  const std::string log = s->dir_ + "/initdb.log";
  const pid_t init = spawn({bin + "/initdb", "-D", s->dir_ + "/data", "-U", "zenvora",
                            "--auth=trust", "--no-sync", "-E", "UTF8", "--no-locale"},
                           s->uid_, s->gid_, s->dir_, log);
  if (waitExit(init) != 0) {
    std::cerr << readFile(log);
    throw std::runtime_error("initdb failed (as " + (s->user_.empty() ? "me" : s->user_) + ")");
  }
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    s->port_ = freePort();
    started = s->start();
  }
  if (!started) {
    std::cerr << readFile(s->dir_ + "/server.log");
    throw std::runtime_error("PostgreSQL did not start");
  }
  instance() = std::move(s);
  return instance().get();
}

bool PgServer::start() {
  pid_ =
      spawn({bin_ + "/postgres", "-D", dir_ + "/data", "-h", "127.0.0.1", "-p",
             std::to_string(port_), "-k", dir_, "-c", "fsync=off", "-c", "synchronous_commit=off",
             "-c", "full_page_writes=off", "-c", "max_connections=60", "-c", "shared_buffers=16MB"},
            uid_, gid_, dir_, dir_ + "/server.log");
  if (waitReady(30)) return true;
  stop();
  return false;
}

bool PgServer::waitReady(int seconds) {
  const std::string conninfo = uri();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (PQping(conninfo.c_str()) == PQPING_OK) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void PgServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGINT);  // fast shutdown: open transactions roll back
  waitExit(pid_);
  pid_ = -1;
}

bool PgServer::restart(std::chrono::milliseconds down) {
  stop();
  std::this_thread::sleep_for(down);
  return start();
}

PgServer::~PgServer() {
  stop();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string PgServer::uri() const {
  return "postgresql://zenvora@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

std::string PgServer::freshSchemaUri() {
  const std::string schema = "t" + std::to_string(++schemas_);
  PGconn* c = PQconnectdb(uri().c_str());
  // The name is ours (t and a number), not outside input.
  PGresult* r = PQexec(c, ("CREATE SCHEMA " + schema).c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("cannot create schema " + schema);
  return uri() + "?options=-csearch_path%3D" + schema;
}

}  // namespace zv::server::postgres::testing
