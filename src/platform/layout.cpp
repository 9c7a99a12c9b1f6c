#include "platform/layout.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace zv {
namespace {

using json = nlohmann::json;

// A component whose fields still wait for their values. nodePath serves error messages, and
// layoutRoot is the node that plain reference paths start from, which differs between a template
// and the layout that uses it.
struct PendingBind {
  Component* comp;
  json fields;
  std::string nodePath;
  Node* layoutRoot;
};

// State of one build: file is the name put in error messages, and depth counts the nested nodes
// being built, templates included.
struct Ctx {
  Engine& engine;
  Scene& scene;
  std::string file;
  std::vector<PendingBind> pending;
  int depth = 0;
};

[[noreturn]] void fail(const Ctx& c, const std::string& path, const std::string& what) {
  throw LayoutError(c.file + ": node \"" + path + "\": " + what);
}

// Checks the outer shape too, so callers may index "nodes" as an array, though it can be empty.
// fileOut is set before the file is opened, so it is filled even when this throws.
json readLayout(Engine& engine, const std::string& name, std::string& fileOut) {
  const auto file = layoutFile(engine.assetsDir(), name);
  fileOut = file.string();
  std::ifstream in(file);
  if (!in) throw LayoutError(fileOut + ": no such layout");
  std::stringstream ss;
  ss << in.rdbuf();
  json j;
  try {
    j = json::parse(ss.str(), nullptr, true, /*ignore_comments=*/true);
  } catch (const json::parse_error& e) {
    throw LayoutError(fileOut + ": not valid JSON: " + e.what());
  }
  if (!j.is_object() || !j.contains("nodes") || !j["nodes"].is_array())
    throw LayoutError(fileOut + ": expected an object with a \"nodes\" array");
  return j;
}

// Two numbers leave z at the default: [3, 4] with a default z of 1 gives {3, 4, 1}. Callers pass
// the node's present value, so an absent key changes nothing.
Vec3 readVec(const Ctx& c, const std::string& path, const json& j, const char* key, Vec3 dflt) {
  if (!j.contains(key)) return dflt;
  const json& v = j[key];
  if (!v.is_array() || v.size() < 2 || v.size() > 3)
    fail(c, path, std::string("\"") + key + "\" must be an array of 2 or 3 numbers");
  for (auto& x : v)
    if (!x.is_number()) fail(c, path, std::string("\"") + key + "\" must hold numbers");
  return {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : dflt.z};
}

Color readColor(const Ctx& c, const std::string& path, const json& v) {
  if (!v.is_array() || (v.size() != 3 && v.size() != 4))
    fail(c, path, "a colour is an array of 3 or 4 numbers from 0 to 1");
  for (auto& x : v)
    if (!x.is_number()) fail(c, path, "a colour holds numbers");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
          v.size() == 4 ? v[3].get<float>() : 1.f};
}

// Optional typed values: w[key] is read into out when present; a value of
// another type fails with "LABEL must be ...".
void optBool(const Ctx& c, const std::string& path, const json& w, const char* key,
             const std::string& label, bool& out) {
  // Leaving out untouched lets a node keep a value its template set.
  if (!w.contains(key)) return;
  if (!w[key].is_boolean()) fail(c, path, label + " must be true or false");
  out = w[key].get<bool>();
}
void optText(const Ctx& c, const std::string& path, const json& w, const char* key,
             const std::string& label, std::string& out) {
  if (!w.contains(key)) return;
  if (!w[key].is_string()) fail(c, path, label + " must be text");
  out = w[key].get<std::string>();
}
void optNumber(const Ctx& c, const std::string& path, const json& w, const char* key,
               const std::string& label, float& out) {
  if (!w.contains(key)) return;
  if (!w[key].is_number()) fail(c, path, label + " must be a number");
  out = w[key].get<float>();
}

// Looks up each operation now, so a misspelt one fails at load and not at the click. Only the part
// before the first space is checked: "Panel.open 3" looks up "Panel.open". The whole string is
// kept.
std::vector<std::string> readBindings(const Ctx& c, const std::string& path, const json& w,
                                      const char* key) {
  std::vector<std::string> out;
  if (!w.contains(key)) return out;
  if (!w[key].is_array()) fail(c, path, std::string("\"") + key + "\" must be an array");
  for (auto& b : w[key]) {
    if (!b.is_string()) fail(c, path, std::string("\"") + key + "\" entries are strings");
    const std::string s = b.get<std::string>();
    const std::string op = s.substr(0, s.find(' '));
    if (!c.engine.registry().findOperation(op)) fail(c, path, "unknown operation \"" + op + "\"");
    out.push_back(s);
  }
  return out;
}

// applyNode rejects keys outside this set, so a misspelt key is reported instead of ignored; a key
// newly read there or in buildNode must be added here too.
const std::set<std::string> kNodeKeys = {"name",   "tag",   "active",     "pos",      "size",
                                         "scale",  "rot",   "image",      "text",     "button",
                                         "slider", "input", "components", "template", "children"};

void applyNode(Ctx& c, const json& j, Node& n, const std::string& path, Node* layoutRoot);

// Creates one node under parent and fills it from its template, if it has one, then from its own
// keys. layoutRoot is null only for the top node of an instantiated template, which then serves as
// its own root.
Node& buildNode(Ctx& c, const json& j, Node& parent, const std::string& parentPath,
                Node* layoutRoot) {
  if (!j.is_object()) fail(c, parentPath, "a child node must be an object");
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
    fail(c, parentPath, "a node needs a non-empty \"name\"");
  const std::string name = j["name"].get<std::string>();
  if (name.find('/') != std::string::npos) fail(c, parentPath, "node names cannot contain '/'");
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  // The limit also stops a template that includes itself, because the inner context below starts
  // from this depth.
  if (++c.depth > 64) fail(c, path, "nodes nested too deeply");
  Node& n = parent.addChild(name);
  if (j.contains("template")) {
    if (!j["template"].is_string()) fail(c, path, "\"template\" must be a name");
    std::string tfile;
    const json t = readLayout(c.engine, j["template"].get<std::string>(), tfile);
    if (t["nodes"].empty()) fail(c, path, "template " + tfile + " has no node");
    // The template gets its own context so that errors raised while applying it name its file.
    // Passing &n as layout root makes the template's plain references resolve inside this node,
    // wherever it is placed.
    Ctx inner{c.engine, c.scene, tfile, {}, c.depth};
    applyNode(inner, t["nodes"][0], n, path, &n);
    // Handed over and not bound here, because the including layout may still add nodes that these
    // fields refer to.
    for (auto& p : inner.pending) c.pending.push_back(std::move(p));
    n.setName(name);
  }
  // Runs after the template so that the node's own keys win. Single values replace the template's,
  // while bindings, components and children are added to them.
  applyNode(c, j, n, path, layoutRoot ? layoutRoot : &n);
  --c.depth;
  return n;
}

void applyNode(Ctx& c, const json& j, Node& n, const std::string& path, Node* layoutRoot) {
  for (auto& [k, v] : j.items())
    if (!kNodeKeys.contains(k)) fail(c, path, "unknown key \"" + k + "\"");
  std::string tag = n.tag();
  optText(c, path, j, "tag", "\"tag\"", tag);
  n.setTag(tag);
  bool active = n.activeSelf();
  optBool(c, path, j, "active", "\"active\"", active);
  n.setActive(active);
  n.setPosition(readVec(c, path, j, "pos", n.position()));
  Vec3 sz = readVec(c, path, j, "size", {n.size().x, n.size().y, 0});
  n.setSize({sz.x, sz.y});
  n.setScale(readVec(c, path, j, "scale", n.scale()));
  float rot = n.rotation();
  optNumber(c, path, j, "rot", "\"rot\"", rot);
  n.setRotation(rot);
  if (j.contains("image")) {
    const json& w = j["image"];
    ImageWidget& img = n.img();
    if (w.is_string()) {
      img.picture = w.get<std::string>();
    } else if (w.is_object()) {
      optText(c, path, w, "picture", "\"picture\"", img.picture);
      if (w.contains("color")) img.color = readColor(c, path, w["color"]);
    } else {
      fail(c, path, "\"image\" must be a picture name or an object");
    }
  }
  if (j.contains("text")) {
    const json& w = j["text"];
    TextWidget& t = n.label();
    if (w.is_string()) {
      t.text = w.get<std::string>();
    } else if (w.is_object()) {
      optText(c, path, w, "text", "\"text\"", t.text);
      optNumber(c, path, w, "size", "text \"size\"", t.fontSize);
      if (w.contains("color")) t.color = readColor(c, path, w["color"]);
      optText(c, path, w, "align", "\"align\"", t.align);
      optBool(c, path, w, "ellipsis", "text \"ellipsis\"", t.ellipsis);
    } else {
      fail(c, path, "\"text\" must be text or an object");
    }
  }
  if (j.contains("button")) {
    const json& w = j["button"];
    if (!w.is_object()) fail(c, path, "\"button\" must be an object");
    ButtonWidget& b = n.btn();
    optBool(c, path, w, "interactable", "\"interactable\"", b.interactable);
    optBool(c, path, w, "main", "button \"main\"", b.main);
    auto more = readBindings(c, path, w, "onClick");
    b.bindings.insert(b.bindings.end(), more.begin(), more.end());
  }
  if (j.contains("slider")) {
    const json& w = j["slider"];
    if (!w.is_object()) fail(c, path, "\"slider\" must be an object");
    SliderWidget& s = n.slider ? *n.slider : n.slider.emplace();
    optNumber(c, path, w, "min", "slider \"min\"", s.minValue);
    optNumber(c, path, w, "max", "slider \"max\"", s.maxValue);
    optNumber(c, path, w, "value", "slider \"value\"", s.value);
    optBool(c, path, w, "whole", "slider \"whole\"", s.wholeNumbers);
    auto more = readBindings(c, path, w, "onChange");
    s.bindings.insert(s.bindings.end(), more.begin(), more.end());
  }
  if (j.contains("input")) {
    const json& w = j["input"];
    if (!w.is_object()) fail(c, path, "\"input\" must be an object");
    InputWidget& in = n.input ? *n.input : n.input.emplace();
    optText(c, path, w, "text", "input \"text\"", in.text);
    optText(c, path, w, "placeholder", "input \"placeholder\"", in.placeholder);
    optBool(c, path, w, "masked", "input \"masked\"", in.masked);
    auto more = readBindings(c, path, w, "onEndEdit");
    in.bindings.insert(in.bindings.end(), more.begin(), more.end());
  }
  if (j.contains("components")) {
    if (!j["components"].is_array()) fail(c, path, "\"components\" must be an array");
    for (auto& cj : j["components"]) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        fail(c, path, "a component needs a \"type\"");
      const std::string type = cj["type"].get<std::string>();
      auto comp = c.engine.registry().create(type);
      if (!comp) fail(c, path, "unknown component type \"" + type + "\"");
      for (auto& [k, v] : cj.items())
        if (k != "type" && k != "fields" && k != "enabled")
          fail(c, path, "component " + type + ": unknown key \"" + k + "\"");
      json fields = cj.value("fields", json::object());
      if (!fields.is_object())
        fail(c, path, "component " + type + ": \"fields\" must be an object");
      bool enabled = true;
      optBool(c, path, cj, "enabled", "component \"enabled\"", enabled);
      comp->setEnabled(enabled);
      Component& ref = n.addComponent(std::move(comp));
      c.pending.push_back({&ref, std::move(fields), path, layoutRoot});
    }
  }
  if (j.contains("children")) {
    if (!j["children"].is_array()) fail(c, path, "\"children\" must be an array");
    for (auto& cj : j["children"]) buildNode(c, cj, n, path, layoutRoot);
  }
}

// ---- field binding -------------------------------------------------------------

Node* resolveRef(Scene& scene, Node& self, Node& layoutRoot, const std::string& p) {
  // For a component on Panel, "./A" looks below Panel, "/A" below the scene root and plain "A"
  // below the layout root. "^" is the layout root itself, which DumpFields writes when a copied
  // component refers to the top of its tree.
  if (p == ".") return &self;
  if (p == "^") return &layoutRoot;
  if (p.rfind("./", 0) == 0) return self.find(p.substr(2));
  if (!p.empty() && p[0] == '/') return scene.root().find(p.substr(1));
  return layoutRoot.find(p);
}

// Fills one component from its JSON. The component's fields() calls a field() overload for each
// member it exposes; take() finds the value by name, and a name absent from the JSON leaves the
// member at its default. A value of the wrong type throws.
class BindFields : public Fields {
 public:
  BindFields(const Ctx& c, PendingBind& b) : c_(c), b_(b) {}
  void field(std::string_view n, int& v) override {
    if (auto* j = take(n)) {
      // 5.0 is a JSON float and is refused here, whereas the float overloads accept 5.
      if (!j->is_number_integer()) bad(n, "an integer");
      v = j->get<int>();
    }
  }
  void field(std::string_view n, float& v) override {
    if (auto* j = take(n)) {
      if (!j->is_number()) bad(n, "a number");
      v = j->get<float>();
    }
  }
  void field(std::string_view n, double& v) override {
    if (auto* j = take(n)) {
      if (!j->is_number()) bad(n, "a number");
      v = j->get<double>();
    }
  }
  void field(std::string_view n, bool& v) override {
    if (auto* j = take(n)) {
      if (!j->is_boolean()) bad(n, "true or false");
      v = j->get<bool>();
    }
  }
  void field(std::string_view n, std::string& v) override {
    if (auto* j = take(n)) {
      if (!j->is_string()) bad(n, "text");
      v = j->get<std::string>();
    }
  }
  void field(std::string_view n, std::vector<int>& v) override { list(n, v, "integers"); }
  void field(std::string_view n, std::vector<float>& v) override { list(n, v, "numbers"); }
  void field(std::string_view n, std::vector<std::string>& v) override { list(n, v, "texts"); }
  void field(std::string_view n, Vec3& v) override {
    if (auto* j = take(n)) {
      if (!j->is_array() || j->size() < 2 || j->size() > 3) bad(n, "an array of 2 or 3 numbers");
      for (auto& x : *j)
        if (!x.is_number()) bad(n, "an array of 2 or 3 numbers");
      // Unlike readVec, two numbers set z to 0 and do not keep the old z.
      v = {(*j)[0].get<float>(), (*j)[1].get<float>(), j->size() == 3 ? (*j)[2].get<float>() : 0.f};
    }
  }
  void field(std::string_view n, Color& v) override {
    if (auto* j = take(n)) v = readColor(c_, b_.nodePath, *j);
  }
  void field(std::string_view n, Node*& v) override {
    if (auto* j = take(n)) v = node(n, *j);
  }
  void field(std::string_view n, std::vector<Node*>& v) override {
    if (auto* j = take(n)) v = nodes(n, *j);
  }
  using Fields::field;

  // Rejects names in the JSON that the component never asked for. It must follow fields(): before
  // that seen_ is empty and every entry would look unknown.
  void finish() {
    for (auto& [k, v] : b_.fields.items())
      if (!seen_.contains(k))
        fail(c_, b_.nodePath, std::string(b_.comp->typeName()) + ": unknown field \"" + k + "\"");
  }

 protected:
  // The path is resolved here, and set() receives the node; JSON null or an empty path reaches it
  // as a null pointer.
  void ref(std::string_view n, const NodeGet&, const NodeSet& set) override {
    if (auto* j = take(n)) set(node(n, *j));
  }
  void refList(std::string_view n, const std::function<std::vector<Node*>()>&,
               const std::function<void(const std::vector<Node*>&)>& set) override {
    if (auto* j = take(n)) set(nodes(n, *j));
  }

 private:
  // Marks the name as seen for finish(). The pointer leads into b_.fields, so it holds only while
  // that object is unchanged.
  const json* take(std::string_view n) {
    const std::string key(n);
    auto it = b_.fields.find(key);
    if (it == b_.fields.end()) return nullptr;
    seen_.insert(key);
    return &*it;
  }
  [[noreturn]] void bad(std::string_view n, const char* want) {
    fail(c_, b_.nodePath,
         std::string(b_.comp->typeName()) + ": field \"" + std::string(n) + "\" must be " + want);
  }
  template <class T>
  void list(std::string_view n, std::vector<T>& v, const char* want) {
    if (auto* j = take(n)) {
      if (!j->is_array()) bad(n, (std::string("an array of ") + want).c_str());
      // The JSON list replaces the defaults instead of adding to them.
      v.clear();
      for (auto& x : *j) {
        if constexpr (std::is_same_v<T, std::string>) {
          if (!x.is_string()) bad(n, (std::string("an array of ") + want).c_str());
        } else if constexpr (std::is_same_v<T, int>) {
          if (!x.is_number_integer()) bad(n, (std::string("an array of ") + want).c_str());
        } else {
          if (!x.is_number()) bad(n, (std::string("an array of ") + want).c_str());
        }
        v.push_back(x.get<T>());
      }
    }
  }
  // Null and an empty string mean no node, but a path that leads nowhere is an error, so a renamed
  // node shows up at load and not as a null pointer later.
  Node* node(std::string_view n, const json& j) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) bad(n, "a node path");
    const std::string p = j.get<std::string>();
    if (p.empty()) return nullptr;
    Node* r = resolveRef(c_.scene, b_.comp->node(), *b_.layoutRoot, p);
    if (!r)
      fail(c_, b_.nodePath,
           std::string(b_.comp->typeName()) + ": field \"" + std::string(n) + "\": no node at \"" +
               p + "\"");
    return r;
  }
  std::vector<Node*> nodes(std::string_view n, const json& j) {
    if (!j.is_array()) bad(n, "an array of node paths");
    std::vector<Node*> out;
    for (auto& x : j) out.push_back(node(n, x));
    return out;
  }

  const Ctx& c_;
  PendingBind& b_;
  std::set<std::string> seen_;
};

// Must run after the last node of the build exists. Each component gets a fresh BindFields,
// because the set of seen names belongs to one component.
void bindAll(Ctx& c) {
  for (auto& b : c.pending) {
    BindFields f(c, b);
    b.comp->fields(f);
    f.finish();
  }
}

// ---- field dumping ---------------------------------------------------------------

class DumpFields : public Fields {
 public:
  // With base set, references inside base are written relative to it ("^", "A/B")
  // and others from the scene root ("/A/B"); without it, as scene paths.
  DumpFields(nlohmann::ordered_json& out, const Node* base) : out_(out), base_(base) {}
  // The overloads write each value in the shape the matching BindFields overload reads, as
  // copyTree sends the dump back through binding. A change of format here needs the same change
  // there.
  void field(std::string_view n, int& v) override { out_[std::string(n)] = v; }
  void field(std::string_view n, float& v) override { out_[std::string(n)] = v; }
  void field(std::string_view n, double& v) override { out_[std::string(n)] = v; }
  void field(std::string_view n, bool& v) override { out_[std::string(n)] = v; }
  void field(std::string_view n, std::string& v) override { out_[std::string(n)] = v; }
  void field(std::string_view n, std::vector<int>& v) override { out_[std::string(n)] = v; }
  void field(std::string_view n, std::vector<float>& v) override { out_[std::string(n)] = v; }
  void field(std::string_view n, std::vector<std::string>& v) override { out_[std::string(n)] = v; }
  void field(std::string_view n, Vec3& v) override { out_[std::string(n)] = {v.x, v.y, v.z}; }
  void field(std::string_view n, Color& v) override { out_[std::string(n)] = {v.r, v.g, v.b, v.a}; }
  void field(std::string_view n, Node*& v) override { out_[std::string(n)] = path(v); }
  void field(std::string_view n, std::vector<Node*>& v) override {
    auto arr = nlohmann::ordered_json::array();
    for (Node* x : v) arr.push_back(path(x));
    out_[std::string(n)] = arr;
  }
  void readOnly(std::string_view n, const std::string& v) override {
    // Left out of a clone's dump, which is bound again: BindFields does not override readOnly, so
    // finish() could refuse the name as unknown.
    if (!base_) out_[std::string(n)] = v;
  }
  using Fields::field;

 protected:
  void ref(std::string_view n, const NodeGet& get, const NodeSet&) override {
    out_[std::string(n)] = path(get());
  }
  void refList(std::string_view n, const std::function<std::vector<Node*>()>& get,
               const std::function<void(const std::vector<Node*>&)>&) override {
    auto arr = nlohmann::ordered_json::array();
    for (Node* x : get()) arr.push_back(path(x));
    out_[std::string(n)] = arr;
  }

 private:
  nlohmann::ordered_json path(const Node* n) const {
    // A destroyed node is written as null, so a clone gets an empty reference and not a failed
    // lookup.
    if (!n || n->destroyed()) return nullptr;
    if (!base_) return n->path();
    if (n == base_) return "^";
    if (n->isDescendantOf(*base_)) {
      std::string p;
      // Walks up from n, putting each name in front. With base Panel and n at Panel/Row/Cell, p
      // goes from "Cell" to "Row/Cell"; base's own name is left out because the copy takes its
      // place.
      for (const Node* x = n; x != base_; x = x->parent())
        p = x->name() + (p.empty() ? "" : "/" + p);
      return p;
    }
    // The leading slash makes resolveRef start at the scene root, as a node outside the copied
    // tree has no counterpart in the copy.
    return "/" + n->path();
  }
  nlohmann::ordered_json& out_;
  const Node* base_;
};

// base is the top of the original tree and newBase the top of the copy: references are written
// relative to the first and resolved from the second, so links inside the tree point into the
// copy. newBase is null only in the outermost call.
Node& copyTree(Ctx& c, const Node& src, Node& parent, const Node& base, Node* newBase) {
  Node& n = parent.addChild(src.name());
  if (!newBase) {
    newBase = &n;
    n.setActive(false);  // stays dormant until its fields are bound
  } else {
    n.setActive(src.activeSelf());
  }
  n.setTag(src.tag());
  n.setPosition(src.position());
  n.setScale(src.scale());
  n.setRotation(src.rotation());
  n.setSize(src.size());
  n.image = src.image;
  n.text = src.text;
  // Widgets copy whole; listeners added by code stay with the original, the
  // layout's bindings come along.
  n.button = src.button;
  n.slider = src.slider;
  n.input = src.input;
  if (n.button) n.button->onClick.clear();
  if (n.slider) n.slider->onValueChanged.clear();
  if (n.input) n.input->onEndEdit.clear();
  for (auto& sc : src.components()) {
    if (sc->destroyed()) continue;
    auto comp = c.engine.registry().create(sc->typeName());
    if (!comp) {
      // An unregistered type costs the clone that component alone; the rest is still copied.
      c.engine.log().error("Scene",
                           "cannot clone unregistered component " + std::string(sc->typeName()));
      continue;
    }
    comp->setEnabled(sc->enabled());
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    DumpFields dump(fields, &base);
    sc->fields(dump);
    Component& ref = n.addComponent(std::move(comp));
    // The dump is ordered JSON and the queue holds the plain kind, so it is converted by way of
    // text.
    c.pending.push_back({&ref, json::parse(fields.dump()), n.path(), newBase});
  }
  for (auto& ch : src.children())
    if (!ch->destroyed()) copyTree(c, *ch, n, base, newBase);
  return n;
}

}  // namespace

// A slash in the name selects a subfolder: "_prefeb/PopUp" becomes scenes/_prefeb/PopUp.json under
// assets.
std::filesystem::path layoutFile(const std::filesystem::path& assets, const std::string& name) {
  return assets / "scenes" / (name + ".json");
}

// ".." is refused anywhere, even in "a..b", while a slash after the first character is allowed.
// Characters are read as unsigned so that bytes from 0x80 up, as in UTF-8 names, do not turn
// negative and pass for control characters.
static bool safeName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  if (name.find("..") != std::string::npos) return false;
  for (unsigned char ch : name)
    if (ch < 0x20) return false;
  return true;
}

// The name test comes first, so a refused name never reaches the file system.
bool layoutExists(const std::filesystem::path& assets, const std::string& name) {
  return safeName(name) && std::filesystem::is_regular_file(layoutFile(assets, name));
}

// Builds the whole tree, then binds it. If a step throws, the unique_ptr drops the partly built
// scene.
std::unique_ptr<Scene> buildScene(Engine& engine, const std::string& name) {
  if (!safeName(name)) throw LayoutError("\"" + name + "\": not a scene name");
  auto scene = std::make_unique<Scene>(engine, name);
  Ctx c{engine, *scene, {}, {}, 0};
  const json j = readLayout(engine, name, c.file);
  // References in a scene layout resolve from the scene root.
  for (auto& nj : j["nodes"]) buildNode(c, nj, scene->root(), "", &scene->root());
  bindAll(c);
  return scene;
}

// The null layoutRoot given to buildNode makes the template's node the root for its plain
// references, while "/" paths still start at the scene root.
Node& instantiateTemplate(Scene& scene, const std::string& name, Node& parent) {
  if (!safeName(name)) throw LayoutError("\"" + name + "\": not a template name");
  Ctx c{scene.engine(), scene, {}, {}, 0};
  const json j = readLayout(scene.engine(), name, c.file);
  if (j["nodes"].empty()) throw LayoutError(c.file + ": template has no node");
  // Build dormant, bind, then show, so awake sees bound fields.
  Node& holder = parent.addChild("__building");
  holder.setActive(false);
  Node* made = nullptr;
  try {
    made = &buildNode(c, j["nodes"][0], holder, "", nullptr);
    bindAll(c);
  } catch (...) {
    holder.destroy();
    throw;
  }
  const bool wanted = made->activeSelf();
  // Turned off before the move, because under an active parent it would go live at once. It has to
  // leave the holder before destroy(), and its own flag is restored last, so a template marked
  // inactive stays inactive.
  made->setActive(false);
  made->setParent(parent);
  holder.destroy();
  made->setActive(wanted);
  return *made;
}

// Copies, binds, and only then gives the copy src's own active flag. With no file to name, the
// context's file text describes the clone for error messages.
Node& cloneSubtree(Scene& scene, const Node& src, Node& parent) {
  Ctx c{scene.engine(), scene, "clone of " + src.path(), {}, 0};
  Node& n = copyTree(c, src, parent, src, nullptr);
  bindAll(c);
  n.setActive(src.activeSelf());
  return n;
}

// The null base gives a dump for reading: references are scene paths without a leading slash, and
// read-only values are included.
nlohmann::ordered_json componentFields(Component& c) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  DumpFields d(out, nullptr);
  c.fields(d);
  return out;
}

}  // namespace zv
