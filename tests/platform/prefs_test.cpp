/*
 * Checks that the preference store keeps typed values on disk across reopening, damage to its file
 * and a sudden kill of the process. Most tests write through one store, then open a second on the
 * same directory, so what the second returns must have come from the file. Each test gets its own
 * log and temporary directory.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/log.h"
#include "platform/prefs.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

class PrefsStore : public ::testing::Test {
 protected:
  Log log;
  TempDir dir;
};

TEST_F(PrefsStore, EmptyKeysReadAsEmptyAndValuesSurviveARestart) {
  {
    // The inner block ends this store before the next one opens the same file.
    Preferences p(dir.path(), log);
    EXPECT_EQ(p.getString("PLAYER_ID"), "");
    EXPECT_EQ(p.getInt("Sound"), 0);
    p.setString("PLAYER_ID", "42");
    p.setInt("Sound", 1);
    // Quotes, a semicolon and non-ASCII text must come back as plain data, not alter a statement.
    p.setString("DISPLAY_NAME", "Ünïcode \"quoted\" ' ; DROP TABLE prefs;");
  }
  Preferences p(dir.path(), log);
  EXPECT_EQ(p.getString("PLAYER_ID"), "42");
  EXPECT_EQ(p.getInt("Sound"), 1);
  EXPECT_EQ(p.getString("DISPLAY_NAME"), "Ünïcode \"quoted\" ' ; DROP TABLE prefs;");
}

TEST_F(PrefsStore, AReadOfTheOtherTypeYieldsTheEmptyValue) {
  Preferences p(dir.path(), log);
  p.setString("coin", "500");
  p.setInt("Sound", 1);
  EXPECT_EQ(p.getInt("coin"), 0) << "text is never converted, even when it looks like a number";
  EXPECT_EQ(p.getString("Sound"), "");
  p.setInt("coin", 7);  // a write replaces the type too
  EXPECT_EQ(p.getInt("coin"), 7);
  EXPECT_EQ(p.getString("coin"), "");
}

TEST_F(PrefsStore, ClearRemovesEveryKeyDurably) {
  {
    Preferences p(dir.path(), log);
    p.setString("a", "1");
    p.setInt("b", 2);
    p.clear();
    EXPECT_TRUE(p.dump().empty());
  }
  Preferences p(dir.path(), log);
  EXPECT_TRUE(p.dump().empty());
}

TEST_F(PrefsStore, AnUnreadableFileIsMovedAsideAndAFreshStoreStarts) {
  dir.write("prefs.db", std::string(4096, 'x'));
  Preferences p(dir.path(), log);
  EXPECT_TRUE(p.persistent());
  p.setString("k", "v");
  std::ifstream aside(dir.path() / "prefs.db.unreadable-1");
  ASSERT_TRUE(aside.good()) << "the old file is kept";
  std::string first(4, '\0');
  aside.read(first.data(), 4);
  EXPECT_EQ(first, "xxxx");
  auto errs = log.take(LogLevel::Error);
  ASSERT_FALSE(errs.empty());
  EXPECT_NE(errs[0].message.find("unreadable"), std::string::npos);
  // Opened while the first store still exists, this one must read the new file and not trip over
  // the old content.
  Preferences again(dir.path(), log);
  EXPECT_EQ(again.getString("k"), "v");
}

TEST_F(PrefsStore, TheStoreFileIsOwnerOnly) {
  Preferences p(dir.path(), log);
  p.setString("Token", "secret");
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "prefs.db").c_str(), &st), 0);
  // Mask 077 picks the group and other permission bits; all must be clear.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(PrefsStore, AProcessKilledDuringABurstKeepsEveryAcknowledgedWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With its read end closed, the child's writes fail once the parent closes its own, so the
    // endless loop cannot outlive the reader.
    close(fds[0]);
    Log l;
    Preferences p(dir.path(), l);
    for (int i = 0;; ++i) {
      p.setInt("k" + std::to_string(i), i);
      // Sent only after setInt has returned, so a number in the pipe means that write was
      // acknowledged.
      const int ack = i;
      if (write(fds[1], &ack, sizeof ack) != sizeof ack) _exit(1);
    }
  }
  // The parent must drop its write end, or the draining read below would never see end of file.
  close(fds[1]);
  int last = -1, v;
  while (last < 200 && read(fds[0], &v, sizeof v) == sizeof v) last = v;
  // SIGKILL cannot be caught, so no destructor or exit handler in the child gets to flush
  // anything.
  kill(child, SIGKILL);
  while (read(fds[0], &v, sizeof v) == sizeof v) last = v;  // acks already in the pipe
  close(fds[0]);
  waitpid(child, nullptr, 0);
  Preferences p(dir.path(), log);
  for (int i = 0; i <= last; ++i) ASSERT_EQ(p.getInt("k" + std::to_string(i)), i) << "key " << i;
}

}  // namespace
}  // namespace zv::test
