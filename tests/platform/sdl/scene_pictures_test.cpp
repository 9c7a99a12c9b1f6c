// Every picture the built scenes name has a drawing: none of them shows the
// placeholder. The names come from the scenes themselves: every layout's
// images and its components' picture fields (each scene opened in the
// headless host with every screen registered, and left to start), the
// pictures a practice match shows while autoplay plays it, and the picture
// names that the screens' code builds.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ludo/match/autoplay.h"
#include "platform/headless/headless_host.h"
#include "platform/layout.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/sdl/art/picture.h"
#include "support/temp_dir.h"
#include "tools/registration.h"

namespace zv::test {
namespace {

// Where each name was met, for the failure message.
using Uses = std::map<std::string, std::string>;

// A component's text fields (node references are not text).
class TextFields : public Fields {
 public:
  std::vector<std::string> values;
  void field(std::string_view, int&) override {}
  void field(std::string_view, float&) override {}
  void field(std::string_view, double&) override {}
  void field(std::string_view, bool&) override {}
  void field(std::string_view, std::string& v) override { values.push_back(v); }
  void field(std::string_view, std::vector<int>&) override {}
  void field(std::string_view, std::vector<float>&) override {}
  void field(std::string_view, std::vector<std::string>& v) override {
    values.insert(values.end(), v.begin(), v.end());
  }
  void field(std::string_view, Vec3&) override {}
  void field(std::string_view, Color&) override {}
  void field(std::string_view, Node*&) override {}
  void field(std::string_view, std::vector<Node*>&) override {}

 protected:
  void ref(std::string_view, const NodeGet&, const NodeSet&) override {}
  void refList(std::string_view, const std::function<std::vector<Node*>()>&,
               const std::function<void(const std::vector<Node*>&)>&) override {}
};

std::string familyOf(const std::string& name) {
  const auto slash = name.find('/');
  return slash == std::string::npos ? "" : name.substr(0, slash);
}

class ScenePictures : public ::testing::Test {
 protected:
  void SetUp() override { registerAll(registry); }
  void TearDown() override { ludo::LudoAutoplay::on = false; }

  std::unique_ptr<HeadlessHost> host() {
    HostOptions o;
    o.assetsDir = repoAssets();
    auto h = std::make_unique<HeadlessHost>(o, registry);
    h->prefs().setInt("GAME_TYPE", 3);  // practice, for the match scene
    h->prefs().setString("DISPLAY_NAME", "Asha");
    return h;
  }

  // Every layout under assets/scenes by name ("LogIn", "_prefeb/PopUp").
  static std::vector<std::string> layouts(bool templates) {
    std::vector<std::string> out;
    const auto root = repoAssets() / "scenes";
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (e.path().extension() != ".json") continue;
      std::string name = std::filesystem::relative(e.path(), root).replace_extension().string();
      if ((name.find('/') != std::string::npos) == templates) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // The pictures of a subtree, hidden nodes too; component text fields are
  // kept apart (they hold sounds and texts as well as pictures).
  void collect(const Node& n, const std::string& where, Uses& images, Uses& fields) {
    if (n.image && !n.image->picture.empty()) images.emplace(n.image->picture, where);
    for (const auto& c : n.components()) {
      TextFields f;
      c->fields(f);
      for (auto& v : f.values)
        if (!v.empty()) fields.emplace(v, where + " (" + std::string(c->typeName()) + ")");
    }
    for (const auto& c : n.children()) collect(*c, where, images, fields);
  }

  Registry registry;
};

TEST_F(ScenePictures, EveryPictureTheBuiltScenesNameHasADrawing) {
  Uses images, fields;
  const auto scenes = layouts(false);
  ASSERT_GE(scenes.size(), 8u);
  for (const std::string& scene : scenes) {
    auto h = host();
    ASSERT_FALSE(h->engine().openScene(scene)) << scene;
    h->advance(2);  // components start and set the pictures they show first
    if (Scene* s = h->engine().scene()) collect(s->root(), scene, images, fields);
  }
  // Templates are made inside a scene; some bind to nodes of the scene that
  // shows them, so each goes into the first scene it fits.
  for (const std::string& name : layouts(true)) {
    bool made = false;
    for (std::size_t i = 0; i < scenes.size() && !made; ++i) {
      auto h = host();
      ASSERT_FALSE(h->engine().openScene(scenes[i]));
      Scene& s = *h->engine().scene();
      try {
        collect(instantiateTemplate(s, name, s.root()), name, images, fields);
        made = true;
      } catch (const LayoutError&) {
      }
    }
    EXPECT_TRUE(made) << name << " fits no scene";
  }

  // A practice match under autoplay: dice, spinning dice, boards, tokens, emoji.
  {
    auto h = host();
    ASSERT_FALSE(h->engine().openScene("GameScene"));
    h->frames(1);
    Node* green = h->engine().scene()->find("GREEN");
    ASSERT_NE(green, nullptr);
    ASSERT_FALSE(h->engine().click(*green));
    ludo::LudoAutoplay::on = true;
    for (int i = 0; i < 600; ++i) {
      h->frames(6);
      if (Scene* s = h->engine().scene()) collect(s->root(), "a practice match", images, fields);
    }
  }
  ASSERT_GT(images.size(), 60u)
      << "the scenes named too few pictures: the check would prove little";

  // The picture families are the first parts of the names images use; a text
  // field in one of them names a picture too.
  std::set<std::string> families;
  for (auto& [name, where] : images)
    if (!familyOf(name).empty()) families.insert(familyOf(name));
  for (auto& [value, where] : fields)
    if (families.count(familyOf(value))) images.emplace(value, where);

  for (auto& [name, where] : images)
    EXPECT_TRUE(art::isKnownPicture(name))
        << "\"" << name << "\" in " << where << " has no drawing";
}

TEST_F(ScenePictures, EveryPictureNameTheScreensCodeBuildsHasADrawing) {
  // The families, from the layouts' images.
  std::set<std::string> families;
  std::function<void(const Node&)> walk = [&](const Node& n) {
    if (n.image && !familyOf(n.image->picture).empty()) families.insert(familyOf(n.image->picture));
    for (const auto& c : n.children()) walk(*c);
  };
  for (const std::string& scene : layouts(false)) {
    auto h = host();
    ASSERT_FALSE(h->engine().openScene(scene)) << scene;
    walk(h->engine().scene()->root());
  }
  ASSERT_TRUE(families.count("LudoImage")) << "the layouts' pictures were not found";

  // String literals in the screens' sources that start with a family: a whole
  // name must be drawn; one continued with `+`, or ending in a separator, is
  // a prefix that some drawn name must start with ("Dices/dice_" + value).
  const std::regex literal("\"([A-Za-z_]+/[^\"\\\\]*)\"(\\s*\\+)?");
  int checked = 0;
  for (const char* folder : {"app", "account", "ludo", "teenpatti"}) {
    const auto root = std::filesystem::path(ZENVORA_SOURCE_DIR) / "src" / folder;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string src = text.str();
      for (std::sregex_iterator m(src.begin(), src.end(), literal), end; m != end; ++m) {
        const std::string name = (*m)[1];
        if (!families.count(familyOf(name))) continue;
        ++checked;
        const auto where = std::filesystem::relative(e.path(), ZENVORA_SOURCE_DIR).string();
        if ((*m)[2].matched || std::string("/_-").find(name.back()) != std::string::npos) {
          bool some = art::isKnownPicture(name + "1");
          for (const auto& known : art::knownPictures()) some = some || known.rfind(name, 0) == 0;
          EXPECT_TRUE(some) << "no drawn picture starts with \"" << name << "\" (" << where << ")";
        } else {
          EXPECT_TRUE(art::isKnownPicture(name))
              << "\"" << name << "\" in " << where << " has no drawing";
        }
      }
    }
  }
  EXPECT_GT(checked, 10)
      << "too few picture names in the screens' code: the check would prove little";
}

}  // namespace
}  // namespace zv::test
