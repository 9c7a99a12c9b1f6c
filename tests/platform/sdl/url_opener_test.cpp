// Handing addresses to the desktop: what is refused, and that the address
// reaches the handler as one argument with no shell in between.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "platform/sdl/url_opener.h"
#include "support/temp_dir.h"

namespace zv::sdl {
namespace {

// Checks which addresses UrlOpener accepts and how it starts the program that handles them. open()
// answers with an empty string on success and a reason otherwise, and running() stays above zero
// until reap() has seen the handler end. A small script stands in for the desktop's handler and
// writes down the arguments it was given.
TEST(UrlOpenerTest, OnlyWebAddressesWithoutSpacesOrControlsAreAccepted) {
  const std::pair<const char*, bool> cases[] = {
      {"https://zenvora.example/store", true},
      {"http://127.0.0.1:8080/a?b=c&d=e", true},
      {"https://x.example/$(id);`id`&x='y'", true},  // harmless: no shell is involved
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://files.example/", false},
      {"-https://x.example", false},
      {"https://x.example/a b", false},
      {"https://x.example/\na", false},
      {"https://", false},
      {"https:///path", false},
      {"", false},
  };
  for (auto [address, ok] : cases) EXPECT_EQ(UrlOpener::acceptable(address), ok) << address;
}

TEST(UrlOpenerTest, TheHandlerGetsTheAddressAsItsOnlyArgument) {
  test::TempDir dir;
  const auto out = dir.path() / "args";
  const auto handler =
      dir.write("handler", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + out.string() + "'\n");
  chmod(handler.c_str(), 0700);
  UrlOpener opener(handler.string());
  // A shell would split or expand this at the semicolon, dollar, ampersand, bar and quotes, so a
  // count of 1 and unchanged text prove that none parsed it.
  const std::string address = "https://x.example/a;echo${IFS}hi&b='c'|$(id)";
  ASSERT_EQ(opener.open(address), "");
  // The output file is complete only once the script has ended; reading earlier could find it
  // missing or half written.
  while (opener.running() > 0) {
    ::wait(nullptr);  // let the handler finish
    opener.reap();
  }
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + address + "\n");
  EXPECT_NE(opener.open("file:///etc/passwd"), "");
}

TEST(UrlOpenerTest, AMissingHandlerIsReportedNotFatal) {
  UrlOpener opener("/nonexistent/handler-program");
  EXPECT_NE(opener.open("https://x.example/"), "");
  EXPECT_EQ(opener.running(), 0u);
}

}  // namespace
}  // namespace zv::sdl
