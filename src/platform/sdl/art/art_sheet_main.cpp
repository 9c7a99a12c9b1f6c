// zenvora-art-sheet OUTDIR [ASSETS]: writes contact sheets of every drawn
// picture (one PNG per family) and a mock of the match screen composed from
// its layout with the tints the screen applies, so the art can be looked at
// without a window.
#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/art/picture.h"

using zv::art::Image;

namespace {

// The text before the first slash picks the sheet, with several folders merged into one. "user"
// has no slash, so it would fall into "misc"; it is tested first so that it lands with the
// avatars.
std::string family(const std::string& name) {
  const auto slash = name.find('/');
  std::string f = slash == std::string::npos ? "misc" : name.substr(0, slash);
  if (f == "Avtar" || f == "Avatar" || name == "user") return "avatars";
  // A picture in this folder but outside its cards subfolder falls through to the last return and
  // gets a sheet named after the folder.
  if (f == "Images_Teenpatti" && name.find("/cards/") != std::string::npos) return "cards";
  if (f == "Common" || f == "images" || f == "Splash" || f == "misc") return "common";
  if (name == "cradFold_s" || name == "-5") return "cards";
  return f;
}

// Paints img into the rectangle x, y, w, h. The image holds plain RGBA bytes while cairo wants
// premultiplied ARGB words, so the pixels are converted into a temporary surface. A null tint
// leaves the colours alone.
void blit(cairo_t* cr, const Image& img, double x, double y, double w, double h,
          const double tint[4] = nullptr) {
  // The tint is applied to this copy, because img is the caller's.
  Image t = img;
  // Each factor scales one channel, alpha included, and must lie in 0 to 1 or the result would not
  // fit a byte. Adding 0.5 rounds to nearest: 101 * 0.5 + 0.5 gives 51.
  if (tint)
    for (std::size_t i = 0; i < t.rgba.size(); i += 4)
      for (int k = 0; k < 4; ++k) t.rgba[i + k] = std::uint8_t(t.rgba[i + k] * tint[k] + 0.5);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.width, t.height);
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards, or
  // it may use stale contents.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int yy = 0; yy < t.height; ++yy)
    for (int xx = 0; xx < t.width; ++xx) {
      const std::uint8_t* p = &t.rgba[(std::size_t(yy) * t.width + xx) * 4];
      const unsigned a = p[3];
      // Rows start at multiples of the stride, which is in bytes, so the cast to 32-bit words
      // comes after that offset. Adding 127 before dividing by 255 rounds to nearest: a channel of
      // 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
      reinterpret_cast<std::uint32_t*>(data + yy * stride)[xx] =
          a << 24 | ((p[0] * a + 127) / 255) << 16 | ((p[1] * a + 127) / 255) << 8 |
          ((p[2] * a + 127) / 255);
    }
  cairo_surface_mark_dirty(s);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, w / t.width, h / t.height);
  cairo_set_source_surface(cr, s, 0, 0);
  // The filter belongs to the source pattern, so it has to be set after the source surface.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

// Centres the text on cx by its inked width; y is the baseline. Subtracting x_bearing removes the
// gap between the pen position and the first ink.
void label(cairo_t* cr, const std::string& text, double cx, double y, double size) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, y);
  cairo_set_source_rgb(cr, 0.9, 0.9, 0.95);
  cairo_show_text(cr, text.c_str());
}

// Returns false when the PNG cannot be written. names must not be empty, which holds for main
// because a family exists there only once a name has been added to it.
bool writeSheet(const std::string& file, const std::vector<std::string>& names, int cell) {
  const int cols = names.size() > 30 ? 10 : 6;
  // Rounds up so that a part-filled last row is kept: 31 names use 10 columns and (31 + 9) / 10 =
  // 4 rows. The extra 18 pixels per row hold the label.
  const int rows = int((names.size() + cols - 1) / cols);
  const int w = cols * cell, h = rows * (cell + 18);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.17, 0.15, 0.24);
  cairo_paint(cr);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const double x = double(i % cols) * cell, y = double(i / cols) * (cell + 18);
    // A checker behind each picture shows its transparency.
    for (int cy = 0; cy < 8; ++cy)
      for (int cx = 0; cx < 8; ++cx) {
        const double g = (cx + cy) % 2 ? 0.36 : 0.3;
        cairo_set_source_rgb(cr, g, g, g + 0.04);
        cairo_rectangle(cr, x + 4 + cx * (cell - 8) / 8.0, y + 4 + cy * (cell - 8) / 8.0,
                        (cell - 8) / 8.0, (cell - 8) / 8.0);
        cairo_fill(cr);
      }
    const zv::art::Picture p = zv::art::draw(names[i]);
    // One factor for both axes keeps the proportions and leaves at least 6 pixels free on each
    // side. In a 150 cell a 300 x 150 image gets min(0.46, 0.92) = 0.46 and is drawn 138 x 69.
    // Small images are enlarged by the same rule.
    const double k =
        std::min(double(cell - 12) / p.image.width, double(cell - 12) / p.image.height);
    const double pw = p.image.width * k, ph = p.image.height * k;
    blit(cr, p.image, x + (cell - pw) / 2, y + (cell - ph) / 2, pw, ph);
    std::string shown = names[i];
    // The end of a name tells pictures apart, so the front is cut: three dots and the last 19
    // characters make 22. "Images_Teenpatti/cards/51" is shown as "..._Teenpatti/cards/51".
    if (shown.size() > 22) shown = "..." + shown.substr(shown.size() - 19);
    label(cr, shown, x + cell / 2.0, y + cell + 12, 10);
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

// ---- the mock match screen ------------------------------------------------------

struct Mock {
  // Created and destroyed by writeMatchMock; the struct does not free it.
  cairo_t* cr;
  // An entry may also be "Parent/Name", which hides just the node under that parent.
  std::set<std::string> hidden;        // node names
  // Called by drawNode once the "Players" node and its children are drawn, so nodes that come
  // later in the scene cover it. May be empty.
  std::function<void()> afterPlayers;  // play state, drawn under the panels
  // Four RGBA factors that replace the node's own colour rather than multiply it.
  std::map<std::string, std::vector<double>> tints;
  // Looked up by "Parent/Name" alone, as are the texts below.
  std::map<std::string, std::string> pictures;
  std::map<std::string, std::string> texts;
};

// Tints and pictures are looked up by "Parent/Name" first, then by name.
void drawNode(Mock& m, const nlohmann::json& n, double px, double py,
              const std::string& parent = "") {
  const std::string name = n.value("name", "");
  // Only the direct parent is part of the path, not the whole chain. A top-level node has an empty
  // parent, so its path is "/Name".
  const std::string path = parent + "/" + name;
  // Returning here drops the children too, so hiding a panel hides all it contains.
  if (!n.value("active", true) || m.hidden.count(name) || m.hidden.count(path)) return;
  double x = px, y = py;
  // Positions are relative to the parent, so offsets add up on the way down the tree.
  if (n.contains("pos")) x += n["pos"][0].get<double>(), y += n["pos"][1].get<double>();
  if (n.contains("image")) {
    const auto& im = n["image"];
    std::string pic = im.is_string() ? im.get<std::string>() : im.value("picture", "");
    std::vector<double> tint = {1, 1, 1, 1};
    if (im.is_object() && im.contains("color")) tint = im["color"].get<std::vector<double>>();
    if (m.tints.count(path))
      tint = m.tints[path];
    else if (m.tints.count(name))
      tint = m.tints[name];
    if (m.pictures.count(path)) pic = m.pictures[path];
    // A node with an image must also have a size of two numbers.
    const double w = n["size"][0].get<double>(), h = n["size"][1].get<double>();
    const zv::art::Picture p = zv::art::draw(pic);
    // Scene positions are node centres measured from the middle of a 720 x 1280 screen with y
    // pointing up; cairo wants the top-left corner with y down. A 100 x 50 node at 0, 0 goes to
    // 310, 615.
    blit(m.cr, p.image, 360 + x - w / 2, 640 - y - h / 2, w, h, tint.data());
  }
  if (n.contains("text")) {
    const auto& t = n["text"];
    std::string s = t.value("text", "");
    if (m.texts.count(path)) s = m.texts[path];
    if (!s.empty()) {
      std::vector<double> c = {0, 0, 0, 1};
      if (t.contains("color")) c = t["color"].get<std::vector<double>>();
      cairo_select_font_face(m.cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      cairo_set_font_size(m.cr, t.value("size", 32.0) * 0.8);
      cairo_text_extents_t e;
      cairo_text_extents(m.cr, s.c_str(), &e);
      // Both bearings are subtracted so that the inked box, not the baseline, is centred on the
      // node.
      cairo_move_to(m.cr, 360 + x - e.width / 2 - e.x_bearing,
                    640 - y - e.height / 2 - e.y_bearing);
      cairo_set_source_rgba(m.cr, c[0], c[1], c[2], c[3]);
      cairo_show_text(m.cr, s.c_str());
    }
  }
  // Children come after their parent's image and text, so they lie on top, and later siblings
  // cover earlier ones.
  for (const auto& c : n.value("children", nlohmann::json::array())) drawNode(m, c, x, y, name);
  if (name == "Players" && m.afterPlayers) m.afterPlayers();
}

// The whole screen, or (closeUp) the board at one and a half times its size.
bool writeMatchMock(const std::string& assets, const std::string& file, bool winner, bool closeUp) {
  std::ifstream in(assets + "/scenes/GameScene.json");
  if (!in) return false;
  // Exceptions are switched off, so bad JSON comes back as a discarded value, tested next.
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  if (scene.is_discarded()) return false;
  const double k = closeUp ? 1.5 : 1;
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, closeUp ? 990 : 720, closeUp ? 990 : 1280);
  Mock m{cairo_create(s), {}, {}, {}, {}, {}};
  cairo_scale(m.cr, k, k);
  // This shift is in unscaled units because it follows the scale. The 990 pixel surface shows 990
  // / 1.5 = 660 units, x from 30 to 690 and y from 310 to 970, with the screen centre 360, 640 in
  // its middle.
  if (closeUp) cairo_translate(m.cr, -30, -310);
  // As a practice match shows it: two seats filled, panels and decorations
  // that the screen hides at start left out.
  m.hidden = {"Templates",
              "ColorSelectionPanel",
              "Loading",
              "QuitGamePanel",
              "CoinNotEnough",
              "LossPanel",
              "GotiWin",
              "MessagePanel",
              "SmileyPanel",
              "PrivateInfo",
              "Time",
              "Message Panel",
              "Smiley",
              "RedPanel",
              "YellowPanel",
              "Player3",
              "Player4",
              "UserImage",
              "Player2/TurnIndicator"};
  if (!winner) m.hidden.insert("WinnerPanel");
  // The Red arrangement, as colour selection leaves it for a red local player.
  const std::vector<double> red = {1, 0.0667, 0.0196, 1}, yellow = {1, 0.753, 0.0196, 1},
                            green = {0.588, 0.812, 0.0235, 1}, blue = {0, 0.612, 0.976, 1};
  m.tints = {
      {"Player1_Panel", red},  {"Player2_Panel", yellow},         {"Player3_Panel", green},
      {"Player4_Panel", blue}, {"Players/Player1", {1, 1, 1, 0}}, {"Players/Player2", {1, 1, 1, 0}},
      {"Player1/Dice", red},   {"Player2/Dice", yellow},          {"RedDice", red},
      {"YellowDice", yellow}};
  // Captures locals by reference, so it may run only while this function is active; the drawNode
  // calls below do that.
  m.afterPlayers = [&] {
    // Seats the way a practice match fills them, and tokens in play.
    auto put = [&](const std::string& pic, double x, double y, double w, double h,
                   std::vector<double> tint) {
      // Same conversion from centred, y-up positions as in drawNode, so the values passed to put
      // are scene units.
      blit(m.cr, zv::art::draw(pic).image, 360 + x - w / 2, 640 - y - h / 2, w, h, tint.data());
    };
    const std::vector<double> white = {1, 1, 1, 1};
    for (auto [sx, sy, avatar] :
         {std::tuple{-200.0, -470.0, "Avatar/3"}, std::tuple{200.0, 470.0, "Avatar/8"}}) {
      put(avatar, sx - 100, sy, 84, 84, white);
      put("LudoImage/ring", sx - 100, sy, 100, 100, white);
    }
    // Token positions count cells from the board's centre, with the board taken as centred on the
    // screen. The first token, at -1, -6, is therefore on column 6, row 13 of the 15 x 15 grid,
    // the first seat's start cell.
    const double cell = 44;
    auto token = [&](double x, double y, const std::vector<double>& c, bool glow) {
      put("LudoImage/goti_base", x, y, 40, 40, white);
      put("LudoImage/goti", x, y, 36, 36, c);
      if (glow) put("LudoImage/goti_glow", x, y, 52, 52, white);
    };
    token(-1 * cell, -6 * cell, red, true);
    token(-1 * cell, -2 * cell, red, false);
    // A yard's centre lies 4.5 cells from the board's centre, 4.5 * 44 = 198, and its token spots
    // sit 30 units either side of that.
    token(-198 + 30, -198 + 30, red, false);
    token(-198 - 30, -198 - 30, red, false);
    token(1 * cell, 5 * cell, yellow, false);
    token(4 * cell, 1 * cell, yellow, false);
    token(198 + 30, 198 - 30, yellow, false);
    token(198 - 30, 198 - 30, yellow, false);
  };
  m.pictures = {{"Player1/Dice", "Dices/d-3"}, {"Player2/Dice", "Dices/dice_5"}};
  m.texts = {{"Player1/PlayerName", "Asha"},
             {"Player2/PlayerName", "Computer"},
             {"PlayerName/Text", "Asha"}};
  for (const auto& n : scene["nodes"]) drawNode(m, n, 0, 0);
  cairo_destroy(m.cr);
  const bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace

// Exits with 2 on wrong usage, 1 if at least one image failed and 0 otherwise. A failure does not
// stop the remaining images. OUTDIR is not created here.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zenvora-art-sheet OUTDIR [ASSETS]\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::string assets = argc > 2 ? argv[2] : ZENVORA_ASSETS_DIR;
  std::map<std::string, std::vector<std::string>> families;
  for (const std::string& n : zv::art::knownPictures()) families[family(n)].push_back(n);
  int status = 0;
  for (auto& [f, names] : families) {
    const std::string file = out + "/sheet-" + f + ".png";
    if (!writeSheet(file, names, f == "cards" || f == "Emoji" ? 120 : 150)) status = 1;
    std::printf("%s: %zu pictures\n", file.c_str(), names.size());
  }
  const struct {
    const char* file;
    bool winner, closeUp;
  } mocks[] = {{"/mock-match.png", false, false},
               {"/mock-match-winner.png", true, false},
               {"/mock-match-board.png", false, true}};
  for (auto m : mocks) {
    if (!writeMatchMock(assets, out + m.file, m.winner, m.closeUp)) status = 1;
    std::printf("%s%s\n", out.c_str(), m.file);
  }
  // Comes after the last sheet and mock, since both draw pictures.
  zv::art::releaseCaches();
  return status;
}
