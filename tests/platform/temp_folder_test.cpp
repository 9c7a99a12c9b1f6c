// Scratch folders: made fresh in TMPDIR, gone with everything in them when
// their owner goes, however it goes, and removed once only after a move.
#include "platform/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Points TMPDIR at a folder of the test's own while it lives.
class TempFolderTest : public ::testing::Test {
 protected:
  // The old value is copied into a string because setenv may invalidate the pointer that getenv
  // returned.
  void SetUp() override {
    if (const char* t = std::getenv("TMPDIR")) saved_ = t;
    ::setenv("TMPDIR", root_.path().c_str(), 1);
  }
  // An empty saved_ means TMPDIR was not set before the test, so it is unset again rather than
  // left as an empty string.
  void TearDown() override {
    if (saved_)
      ::setenv("TMPDIR", saved_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  bool rootEmpty() const { return fs::is_empty(root_.path()); }

  // Built with the fixture, before SetUp changes TMPDIR, and removed after TearDown has put it
  // back.
  test::TempDir root_;
  std::optional<std::string> saved_;
};

TEST_F(TempFolderTest, IsFreshInTmpdirAndGoesWithEverythingInItWhenItsOwnerDoes) {
  fs::path made;
  {
    // Both owners live at once with the same prefix, so the prefix alone cannot make the names
    // differ.
    TempFolder a("zv-case"), b("zv-case");
    made = a.path();
    EXPECT_EQ(a.path().parent_path(), root_.path());
    EXPECT_NE(a.path(), b.path());
    // rfind with position 0 can match only at the start, so a result of 0 means the name begins
    // with the prefix.
    EXPECT_EQ(a.path().filename().string().rfind("zv-case-", 0), 0u) << a.path();
    EXPECT_EQ(fs::status(a.path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // A file two levels down means the removal has to be recursive.
    fs::create_directories(a.path() / "nested" / "deeper");
    std::ofstream(a.path() / "nested" / "deeper" / "file") << "data";
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(rootEmpty());
}

TEST_F(TempFolderTest, GoesWhenItsOwnerLeavesByAnException) {
  EXPECT_THROW(
      {
        TempFolder t("zv-case");
        std::ofstream(t.path() / "file") << "data";
        throw std::runtime_error("the test failed");
      },
      std::runtime_error);
  EXPECT_TRUE(rootEmpty());
}

TEST_F(TempFolderTest, AMovedFolderIsRemovedByItsLastOwnerOnly) {
  // The optional lets reset() destroy the moved-from owner while second still holds the folder.
  std::optional<TempFolder> first(std::in_place, "zv-case");
  const fs::path made = first->path();
  TempFolder second(std::move(*first));
  first.reset();
  EXPECT_TRUE(fs::exists(made)) << "the moved-from owner removed the folder";
  EXPECT_EQ(second.path(), made);

  TempFolder third("zv-case");
  const fs::path replaced = third.path();
  // Assigning over an owner that already has a folder must remove that folder at once and keep the
  // one taken over.
  third = std::move(second);
  EXPECT_FALSE(fs::exists(replaced)) << "the folder it held before was kept";
  EXPECT_TRUE(fs::exists(made));
}

}  // namespace
}  // namespace zv
