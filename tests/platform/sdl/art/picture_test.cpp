// Pictures: every known name draws, families are told apart, files override
// drawings and bad files fall back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/sdl/art/picture.h"
#include "support/temp_dir.h"

namespace zv::art {
namespace {

// The font caches live for the whole process; freeing them at the end keeps
// the leak checker's report to leaks of our own.
class FreeCachesAtExit : public ::testing::Environment {
 public:
  void TearDown() override { releaseCaches(); }
};
// GoogleTest takes ownership, so nothing here deletes the object. Initialising this constant is
// what registers it, before the tests are run.
const auto* const kFreeCaches = ::testing::AddGlobalTestEnvironment(new FreeCachesAtExit);

bool anyVisible(const Image& img) {
  // Alpha is the fourth byte of each RGBA pixel, hence the start at 3 and the step of 4. An empty
  // buffer counts as invisible.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4)
    if (img.rgba[i] != 0) return true;
  return false;
}

// Pictures of one family are told apart by their pixels, not their names.
void expectPairwiseDistinct(const std::vector<std::string>& names) {
  std::vector<Image> images;
  for (const auto& n : names) images.push_back(draw(n).image);
  // Each pair is compared once: 46 emoji make 46 * 45 / 2 = 1035 comparisons. The expectation is
  // not fatal, so one run names every look-alike pair.
  for (std::size_t i = 0; i < images.size(); ++i)
    for (std::size_t j = i + 1; j < images.size(); ++j)
      EXPECT_NE(images[i].rgba, images[j].rgba) << names[i] << " looks like " << names[j];
}

// Both ends are included: ("Dices/d-", 1, 5) gives d-1 to d-5.
std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

TEST(Pictures, EveryKnownNameDrawsAVisiblePictureAtItsNativeSize) {
  ASSERT_FALSE(knownPictures().empty());
  for (const std::string& name : knownPictures()) {
    const Picture p = draw(name);
    EXPECT_FALSE(p.placeholder()) << name << ": " << p.note;
    const Size size = nativeSize(name);
    // An unknown name reports a width of 0, so this must hold before the size comparisons mean
    // anything.
    EXPECT_GT(size.width, 0) << name;
    EXPECT_EQ(p.image.width, size.width) << name;
    EXPECT_EQ(p.image.height, size.height) << name;
    EXPECT_EQ(p.image.rgba.size(), std::size_t(size.width) * size.height * 4) << name;
    EXPECT_TRUE(anyVisible(p.image)) << name << " is fully transparent";
    // The two opposite borders may meet but not overlap: a side of 32 allows a slice of 16 (32 <
    // 33) but not 17 (34).
    EXPECT_LT(size.slice * 2, std::min(size.width, size.height) + 1) << name;
  }
}

TEST(Pictures, EveryPictureTheScreensNameIsKnown) {
  // Names the layouts and the screens build at run time.
  std::vector<std::string> names = {"LudoImage/board",
                                    "LudoImage/cell",
                                    "LudoImage/safe_cell",
                                    "LudoImage/yard",
                                    "LudoImage/goti",
                                    "LudoImage/goti_base",
                                    "LudoImage/goti_glow",
                                    "LudoImage/Trophy",
                                    "Images_Teenpatti/cards/cradFold_s",
                                    "Images_Teenpatti/cards/-5",
                                    "images/user-default",
                                    "user"};
  for (auto family : {numbered("Dices/dice_", 1, 6), numbered("Dices/d-", 1, 5),
                      numbered("Emoji/E_", 1, 46), numbered("Images_Teenpatti/cards/", 0, 51)})
    names.insert(names.end(), family.begin(), family.end());
  for (const auto& n : names) EXPECT_TRUE(isKnownPicture(n)) << n;
}

TEST(Pictures, DiceFacesAndSpinningFacesDiffer) {
  auto faces = numbered("Dices/dice_", 1, 6);
  auto spins = numbered("Dices/d-", 1, 5);
  // One joined list also compares resting faces with spinning ones: 11 pictures, 55 pairs.
  faces.insert(faces.end(), spins.begin(), spins.end());
  expectPairwiseDistinct(faces);
}

TEST(Pictures, TheFortySixEmojiArePairwiseDistinct) {
  expectPairwiseDistinct(numbered("Emoji/E_", 1, 46));
}

TEST(Pictures, TheFiftyTwoCardFacesTheBackAndTheJokerArePairwiseDistinct) {
  auto cards = numbered("Images_Teenpatti/cards/", 0, 51);
  cards.push_back("Images_Teenpatti/cards/cradFold_s");
  cards.push_back("Images_Teenpatti/cards/-5");
  expectPairwiseDistinct(cards);
}

TEST(Pictures, AvatarsAreDrawnForAnyNameAndDifferByName) {
  for (const char* name : {"Avtar/7", "Avatar/7", "Avtar/31", "Avatar/Asha", "Avatar/zed"}) {
    const Picture p = draw(name);
    EXPECT_FALSE(p.placeholder()) << name;
    EXPECT_TRUE(anyVisible(p.image)) << name;
  }
  // Both spellings of the folder lead to the same picture, so what follows the slash picks the
  // avatar.
  EXPECT_EQ(draw("Avtar/7").image.rgba, draw("Avatar/7").image.rgba);
  expectPairwiseDistinct(
      {"Avtar/1", "Avtar/2", "Avtar/3", "Avtar/12", "Avatar/Asha", "Avatar/Ravi"});
  // With nothing after the slash there is no name to draw from.
  EXPECT_TRUE(draw("Avtar/").placeholder());
}

TEST(Pictures, EachLocalColourHasItsOwnBoard) {
  expectPairwiseDistinct({"LudoImage/board_RED", "LudoImage/board_GREEN", "LudoImage/board_YELLOW",
                          "LudoImage/board_BLUE"});
  EXPECT_EQ(draw("LudoImage/board").image.rgba, draw("LudoImage/board_RED").image.rgba);
}

TEST(Pictures, AnUnknownNameGivesAFlaggedPlaceholder) {
  const Picture p = draw("LudoImage/no_such_picture");
  EXPECT_TRUE(p.placeholder());
  EXPECT_NE(p.note.find("LudoImage/no_such_picture"), std::string::npos);
  EXPECT_TRUE(anyVisible(p.image));
  EXPECT_FALSE(isKnownPicture("LudoImage/no_such_picture"));
  EXPECT_EQ(nativeSize("LudoImage/no_such_picture").width, 0);
}

// A pictures folder in a fresh temporary directory.
class PictureFiles : public ::testing::Test {
 protected:
  // An ofstream does not make missing folders, so Dices must exist before a test writes into it.
  void SetUp() override { std::filesystem::create_directories(dir_ / "Dices"); }
  void writeBytes(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the line-ending bytes of the PNG signature as they are, and an empty
    // string still creates an empty file.
    std::ofstream(overridePath(dir_, name), std::ios::binary) << bytes;
  }
  test::TempDir tmp_;
  const std::filesystem::path dir_ = tmp_.path();
};

TEST_F(PictureFiles, APngOverrideWinsOverTheDrawing) {
  Image small;
  small.width = 3;
  small.height = 2;
  // Three opaque pixels, then one half transparent, one fully transparent and one opaque white.
  // The fourth pixel takes bytes 12 to 15, so its blue is byte 14 and its alpha byte 15.
  small.rgba = {255, 0,  0,  255, 0, 255, 0, 255, 0,   0,   255, 255,
                10,  20, 30, 128, 0, 0,   0, 0,   255, 255, 255, 255};
  std::string error;
  ASSERT_TRUE(savePng(small, overridePath(dir_, "Dices/dice_3"), error)) << error;
  const Picture p = resolve("Dices/dice_3", dir_);
  EXPECT_EQ(p.source, Source::File);
  EXPECT_EQ(p.image.width, 3);
  EXPECT_EQ(p.image.height, 2);
  // Opaque pixels come back exactly; a half-transparent one within rounding.
  EXPECT_EQ(std::vector<std::uint8_t>(p.image.rgba.begin(), p.image.rgba.begin() + 12),
            std::vector<std::uint8_t>(small.rgba.begin(), small.rgba.begin() + 12));
  EXPECT_EQ(p.image.rgba[15], 128);
  // Premultiplying by alpha can cost a step: 30 * 128 / 255 rounds to 15, and 15 * 255 / 128 is
  // 29.9, which may be cut to 29.
  EXPECT_NEAR(p.image.rgba[14], 30, 2);
}

TEST_F(PictureFiles, WithoutAFileTheDrawingIsUsed) {
  const Picture p = resolve("Dices/dice_4", dir_);
  EXPECT_EQ(p.source, Source::Drawn);
  EXPECT_TRUE(p.note.empty());
  EXPECT_EQ(p.image.rgba, draw("Dices/dice_4").image.rgba);
}

TEST_F(PictureFiles, ABadPngFallsBackToTheDrawingAndSaysSo) {
  // These eight bytes are the PNG signature. With them in front, a look at the start of the file
  // is not enough and the decoding itself has to report the failure.
  const std::string png = "\x89PNG\r\n\x1a\n";
  for (const std::string& bytes :
       {std::string("not a picture at all"), png, png + std::string(40, '\x7f'), std::string()}) {
    writeBytes("Dices/dice_2", bytes);
    const Picture p = resolve("Dices/dice_2", dir_);
    EXPECT_EQ(p.source, Source::Drawn);
    EXPECT_NE(p.note.find("dice_2.png"), std::string::npos) << p.note;
    EXPECT_EQ(p.image.rgba, draw("Dices/dice_2").image.rgba);
  }
}

TEST_F(PictureFiles, ABadPngForAnUnknownNameGivesThePlaceholder) {
  writeBytes("nothing", "garbage");
  const Picture p = resolve("nothing", dir_);
  // Neither the file nor a drawing is usable here, yet the note must still name the file.
  EXPECT_TRUE(p.placeholder());
  EXPECT_NE(p.note.find("nothing.png"), std::string::npos);
}

}  // namespace
}  // namespace zv::art
