#include "platform/engine.h"

#include <sstream>

#include "platform/layout.h"

namespace zv {

Engine::Engine(EngineServices services, Registry& registry, std::filesystem::path assets,
               std::uint64_t seed)
    : s_(services), registry_(registry), assets_(std::move(assets)), random_(seed) {}

Engine::~Engine() {
  pending_.reset();
  scene_.reset();
}

std::optional<std::string> Engine::openScene(const std::string& name) {
  if (!layoutExists(assets_, name)) {
    std::string err = "no layout defines scene \"" + name + "\"";
    log().warn("Scene", err);
    return err;
  }
  std::unique_ptr<Scene> next;
  try {
    next = buildScene(*this, name);
  } catch (const std::exception& e) {
    log().error("Scene", e.what());
    return std::string(e.what());
  }
  pending_ = std::move(next);
  if (stepDepth_ == 0) applyPendingScene();
  return std::nullopt;
}

void Engine::applyPendingScene() {
  while (pending_) {
    // The old scene goes first so its components leave the hubs before the new
    // scene's components join them.
    scene_.reset();
    scene_ = std::move(pending_);
    opened_.push_back(scene_->name());
    log().info("Scene", "opened " + scene_->name());
    ++stepDepth_;
    scene_->activate();
    --stepDepth_;
  }
}

std::vector<std::string> Engine::takeOpenedScenes() {
  auto out = std::move(opened_);
  opened_.clear();
  return out;
}

void Engine::fixedTick() {
  input_.beginFixedTick();
  if (!scene_) return;
  clock_.inFixedTick = true;
  ++stepDepth_;
  scene_->fixedStep();
  --stepDepth_;
  clock_.inFixedTick = false;
  ++clock_.fixedTicks;
  if (stepDepth_ == 0) {
    scene_->endOfFrame();
    applyPendingScene();
  }
}

void Engine::frame(double dt) {
  clock_.deltaTime = dt;
  ++clock_.frame;  // frames begun so far: a routine waiting for the next frame sees it change
  // Network completions run as part of the frame: a scene they open replaces
  // the current one only after they return.
  ++stepDepth_;
  for (auto deliver :
       {+[](EngineServices& s) { s.http->poll(); }, +[](EngineServices& s) { s.room->update(); }}) {
    try {
      deliver(s_);
    } catch (const std::exception& e) {
      log().error("Engine", std::string("network callback failed: ") + e.what());
    }
  }
  --stepDepth_;
  if (scene_) scene_->endOfFrame();
  if (stepDepth_ == 0) applyPendingScene();
  if (scene_) {
    ++stepDepth_;
    scene_->frameStep(dt);
    --stepDepth_;
    scene_->endOfFrame();
  }
  if (stepDepth_ == 0) applyPendingScene();
}

static OpArgs splitArgs(const std::string& s) {
  OpArgs out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::optional<std::string> Engine::callOperation(const std::string& name, const OpArgs& args,
                                                 Node* context) {
  const Operation* op = registry_.findOperation(name);
  if (!op) return "unknown operation \"" + name + "\"";
  try {
    ++stepDepth_;
    struct Leave {
      Engine& e;
      ~Leave() {
        --e.stepDepth_;
        if (e.stepDepth_ == 0) {
          if (e.scene_) e.scene_->endOfFrame();
          e.applyPendingScene();
        }
      }
    } leave{*this};
    if (op->onStatic) {
      op->onStatic(*this, args);
      return std::nullopt;
    }
    if (!scene_) return "no scene is open";
    Component* target = nullptr;
    for (Node* n = context; n && !target; n = n->parent()) target = n->getComponent(op->type);
    if (!target) target = scene_->findComponent(op->type);
    if (!target) return "no " + op->type + " in scene \"" + scene_->name() + "\"";
    op->onComponent(*target, args);
    return std::nullopt;
  } catch (const std::exception& e) {
    log().error(op->type, name + " failed: " + e.what());
    return name + " failed: " + e.what();
  }
}

void Engine::asInput(const std::function<void()>& fn) {
  ++stepDepth_;
  try {
    fn();
  } catch (const std::exception& e) {
    log().error("Input", e.what());
  }
  --stepDepth_;
  if (stepDepth_ == 0) {
    if (scene_) scene_->endOfFrame();
    applyPendingScene();
  }
}

void Engine::runBinding(const std::string& binding, Node& node, const std::string& extraArg) {
  OpArgs args = splitArgs(binding);
  if (args.empty()) return;
  const std::string name = args.front();
  args.erase(args.begin());
  if (!extraArg.empty()) args.push_back(extraArg);
  if (auto err = callOperation(name, args, &node)) log().error("Button", *err);
}

std::optional<std::string> Engine::click(Node& node) {
  if (!node.button) return "\"" + node.path() + "\" is not a button";
  if (!node.activeInHierarchy()) return "\"" + node.path() + "\" is not active";
  if (!node.button->interactable) return "\"" + node.path() + "\" is not interactable";
  ++stepDepth_;
  // Copy first: a handler may destroy the node.
  auto bindings = node.button->bindings;
  try {
    node.button->onClick.call();
  } catch (const std::exception& e) {
    log().error("Button", node.path() + ": click handler failed: " + e.what());
  }
  for (auto& b : bindings)
    if (!node.destroyed()) runBinding(b, node);
  --stepDepth_;
  if (stepDepth_ == 0) {
    if (scene_) scene_->endOfFrame();
    applyPendingScene();
  }
  return std::nullopt;
}

}  // namespace zv
