// Pictures fetched by address: decoded off the main loop, refused when they
// break the limits, and never delivered to an owner that has gone.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/headless/fakes.h"
#include "platform/sdl/remote_pictures.h"

namespace zv::sdl {
namespace {

// A w x h picture in a format SDL_image writes, as file bytes.
std::string encoded(int w, int h, bool jpeg = false) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 30, 40, 255));
  std::string bytes;
  // SDL_TRUE hands the temporary file to the SDL_RWops, so SDL_RWclose closes it as well. The
  // savers get 0 as their "free" argument, which keeps the stream open for reading back.
  SDL_RWops* rw = SDL_RWFromFP(tmpfile(), SDL_TRUE);
  if (jpeg)
    IMG_SaveJPG_RW(s, rw, 0, 90);
  else
    IMG_SavePNG_RW(s, rw, 0);
  // After saving, the position is the end of the file and so its length; it must be read before
  // the seek back to the start.
  const Sint64 size = SDL_RWtell(rw);
  bytes.resize(std::size_t(size));
  SDL_RWseek(rw, 0, RW_SEEK_SET);
  SDL_RWread(rw, bytes.data(), 1, bytes.size());
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return bytes;
}

class RemotePicturesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The pictures go first, while the queue and the fake HTTP they refer to are still alive.
    pictures.reset();
    art::releaseCaches();
  }
  // Runs the main loop's hand-off queue until pred holds (bounded).
  template <class Pred>
  bool drainUntil(Pred pred) {
    // Decoding runs on another thread and its result comes back through the queue, so the test has
    // to poll. The time limit turns a lost result into a failed test, not a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred() && std::chrono::steady_clock::now() < until) {
      if (queue.drain(&log) == 0) std::this_thread::yield();
    }
    // Asks once more, so a result that arrived in the last drain still counts, and a timeout gives
    // false.
    return pred();
  }
  // Works for an address refused at once and for one that failed after its fetch: in both cases a
  // further request must answer Failed, with no image.
  void expectRefused(const std::string& address, const std::string& why) {
    EXPECT_EQ(pictures->request(address), RemotePictures::State::Failed) << address;
    EXPECT_EQ(pictures->image(address), nullptr);
    bool logged = false;
    // take removes the warnings it returns, so a line logged for an earlier address cannot satisfy
    // a later one.
    for (auto& e : log.take(LogLevel::Warn))
      logged = logged || e.message.find(why) != std::string::npos;
    EXPECT_TRUE(logged) << address << ": no log line with \"" << why << "\"";
  }

  Log log;
  MainLoopQueue queue;
  FakeHttp http{queue};
  // Accepts at most 65536 bytes and 1024 pixels on a side, and keeps pictures at no more than 128
  // pixels on a side.
  std::unique_ptr<RemotePictures> pictures =
      std::make_unique<RemotePictures>(http, queue, log, ImageLimits{64 * 1024, 1024}, 128);
};

TEST_F(RemotePicturesTest, APictureIsFetchedOnceDecodedAndShrunkToTheKeptSize) {
  const std::string address = "https://pictures.example/avatar.png";
  EXPECT_EQ(pictures->request(address), RemotePictures::State::Loading);
  EXPECT_EQ(pictures->request(address), RemotePictures::State::Loading);
  http.reply("PICTURE", encoded(512, 256));
  // request serves as the poll here: for a known address it reports the state and starts no second
  // fetch, as the single request counted at the end confirms.
  ASSERT_TRUE(
      drainUntil([&] { return pictures->request(address) != RemotePictures::State::Loading; }));
  ASSERT_EQ(pictures->request(address), RemotePictures::State::Ready);
  const art::Image* img = pictures->image(address);
  ASSERT_NE(img, nullptr);
  // 512 x 256 is shrunk by four on both sides, so the longer one meets 128 and the shape is kept.
  EXPECT_EQ(img->width, 128);
  EXPECT_EQ(img->height, 64);
  // The first byte is the red of the top left pixel. An exact match is fair, since PNG loses
  // nothing and shrinking one flat colour leaves it as it was.
  EXPECT_EQ(img->rgba[0], 200);
  EXPECT_EQ(http.takeRequests().size(), 1u);
}

TEST_F(RemotePicturesTest, JpegsAreDecodedToo) {
  const std::string address = "http://pictures.example/a.jpg";
  pictures->request(address);
  http.reply("PICTURE", encoded(40, 30, true));
  ASSERT_TRUE(
      drainUntil([&] { return pictures->request(address) != RemotePictures::State::Loading; }));
  ASSERT_NE(pictures->image(address), nullptr);
  EXPECT_EQ(pictures->image(address)->width, 40);
}

TEST_F(RemotePicturesTest, BadAddressesAndBadBytesAreRefusedAndLogged) {
  // A wrong scheme fails in the request itself, with no Loading state before it, and so nothing
  // reaches HTTP.
  expectRefused("file:///etc/passwd", "not an http or https address");
  expectRefused("ftp://pictures.example/a.png", "not an http or https address");
  EXPECT_TRUE(http.takeRequests().empty()) << "nothing was fetched";

  struct Case {
    const char* address;
    std::string body;
    bool transportFails;
    const char* why;
  };
  std::string corrupt = encoded(16, 16);
  // The PNG signature and the whole IHDR chunk take 33 bytes, so leaving the first 40 alone keeps
  // type and size readable. The picture passes the header checks and fails in the decoder.
  for (std::size_t i = 40; i < corrupt.size(); ++i) corrupt[i] = char(i * 7);
  const Case cases[] = {
      {"https://p.example/gone.png", "", true, "could not be fetched"},
      {"https://p.example/page.png", "<html>404</html>", false, "not a PNG or JPEG"},
      {"https://p.example/huge.png", encoded(2000, 8), false, "more than 1024 on a side"},
      {"https://p.example/heavy.png", encoded(16, 16) + std::string(70000, 'x'), false,
       "more than the limit"},
      {"https://p.example/corrupt.png", corrupt, false, "cannot be decoded"},
  };
  // Each case has its own address because a failure is remembered: reusing one would answer Failed
  // where Loading is expected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(pictures->request(c.address), RemotePictures::State::Loading);
    if (c.transportFails)
      http.fail("PICTURE", "connection refused");
    else
      http.reply("PICTURE", c.body);
    ASSERT_TRUE(
        drainUntil([&] { return pictures->request(c.address) != RemotePictures::State::Loading; }));
    expectRefused(c.address, c.why);
  }
}

TEST_F(RemotePicturesTest, GoingAwayCancelsFetchesAndDropsDecodedPictures) {
  pictures->request("https://p.example/never.png");  // no reply yet
  const std::string address = "https://p.example/late.png";
  pictures->request(address);
  http.reply("PICTURE", encoded(300, 300));
  // The reply is delivered through the queue, so without this drain the owner would not have the
  // bytes yet, and there would be no decoding to interrupt.
  queue.drain(&log);  // these bytes reach the decoder
  ASSERT_EQ(http.pendingCount(), 1u);
  pictures.reset();  // the owner goes before the decoded picture comes back
  EXPECT_EQ(http.pendingCount(), 0u) << "the unanswered fetch is cancelled";
  EXPECT_EQ(http.pending(), 0u);
  // Gives a decoded picture that was handed back late the chance to run; it must find that its
  // owner has gone.
  for (int i = 0; i < 5; ++i) queue.drain(&log);
  EXPECT_TRUE(log.take(LogLevel::Warn).empty()) << "nothing ran against the destroyed owner";
}

}  // namespace
}  // namespace zv::sdl
