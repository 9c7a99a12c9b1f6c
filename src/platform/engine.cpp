/*
 * Runs the scene lifecycle, the fixed ticks and frames, and named operations. Work that may open
 * scenes or destroy nodes raises stepDepth_, and only when the outermost step leaves does the
 * scene get its endOfFrame call and a waiting scene replace the current one. Changes reset the
 * quiet counters, which nextFrameDue reads to decide whether another frame is wanted.
 */
#include "platform/engine.h"

#include <sstream>

#include "platform/layout.h"

namespace zv {

Engine::Engine(EngineServices services, Registry& registry, std::filesystem::path assets,
               std::uint64_t seed)
    : s_(services), registry_(registry), assets_(std::move(assets)), random_(seed) {}

// The scenes go while every engine member still exists, so their teardown can still reach the
// engine.
Engine::~Engine() {
  pending_.reset();
  scene_.reset();
}

Error Engine::openScene(const std::string& name) {
  if (!layoutExists(assets_, name)) {
    std::string err = "no layout defines scene \"" + name + "\"";
    log().warn("Scene", err);
    return Error::because(err);
  }
  std::unique_ptr<Scene> next;
  try {
    next = buildScene(*this, name);
  } catch (const std::exception& e) {
    log().error("Scene", e.what());
    return Error::because(e.what());
  }
  // A second request within the same step replaces the first, so the last scene asked for wins.
  pending_ = std::move(next);
  if (stepDepth_ == 0) applyPendingScene();
  return {};
}

void Engine::applyPendingScene() {
  while (pending_) {
    // The old scene goes first so its components leave the hubs before the new
    // scene's components join them.
    scene_.reset();
    dropFocus();
    scene_ = std::move(pending_);
    noteChange();
    opened_.push_back(scene_->name());
    log().info("Scene", "opened " + scene_->name());
    // With the depth raised, a scene opened during activation only lands in pending_, and the loop
    // picks it up once activate returns.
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

void Engine::leaveStep() {
  --stepDepth_;
  if (stepDepth_ == 0) {
    if (scene_) scene_->endOfFrame();
    applyPendingScene();
  }
}

void Engine::fixedTick(double time) {
  clock_.time = time;
  clock_.deltaTime = clock_.fixedDeltaTime;
  input_.beginFixedTick();
  ++clock_.fixedTicks;
  // Counted before the step runs, so a change made during the tick sets it back to 0 and
  // nextFrameDue asks for more. It also counts with no scene open.
  ++quietTicks_;
  if (!scene_) return;
  clock_.inFixedTick = true;
  ++stepDepth_;
  scene_->fixedStep();
  clock_.inFixedTick = false;
  leaveStep();
}

void Engine::frame(double time, double dt) {
  clock_.time = time;
  clock_.deltaTime = dt;
  ++clock_.frame;  // frames begun so far: a routine waiting for the next frame sees it change
  ++quietFrames_;
  // Work handed over by network and worker threads runs as part of the frame,
  // each item on its own: a scene one opens replaces the current one only
  // after it returns.
  if (s_.mainQueue) {
    ++stepDepth_;
    if (s_.mainQueue->drain(s_.log) > 0) noteChange();
    leaveStep();
  }
  if (scene_) {
    ++stepDepth_;
    scene_->frameStep(dt);
    leaveStep();
  }
  checkFocus();
}

double Engine::nextFrameDue() const {
  const double now = clock_.time;
  // A change in one frame leaves quietFrames_ at 0; a following frame without changes makes it 1
  // and ends the demand.
  if (quietFrames_ < 1 || quietTicks_ < 1 || pending_ || input_.pending()) return now;
  if (s_.mainQueue && s_.mainQueue->size() > 0) return now;
  return scene_ ? scene_->nextFrameDue(now) : kNever;
}

static OpArgs splitArgs(const std::string& s) {
  OpArgs out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

Error Engine::callOperation(const std::string& name, const OpArgs& args, Node* context) {
  const Operation* op = registry_.findOperation(name);
  if (!op) return Error::because("unknown operation \"" + name + "\"");
  try {
    ++stepDepth_;
    noteChange();
    // The guard leaves the step on each return and also on a throw, before the catch body runs.
    struct Leave {
      Engine& e;
      ~Leave() { e.leaveStep(); }
    } leave{*this};
    if (op->onStatic) {
      op->onStatic(*this, args);
      return {};
    }
    if (!scene_) return Error::because("no scene is open");
    Component* target = nullptr;
    // The nearest ancestor wins, so a button acts on its own panel's component even if the scene
    // holds an earlier one.
    for (Node* n = context; n && !target; n = n->parent()) target = n->getComponent(op->type);
    if (!target) target = scene_->findComponent(op->type);
    if (!target) return Error::because("no " + op->type + " in scene \"" + scene_->name() + "\"");
    op->onComponent(*target, args);
    return {};
  } catch (const std::exception& e) {
    log().error(op->type, name + " failed: " + e.what());
    return Error::because(name + " failed: " + e.what());
  }
}

void Engine::asInput(const std::function<void()>& fn) {
  ++stepDepth_;
  noteChange();
  try {
    fn();
  } catch (const std::exception& e) {
    log().error("Input", e.what());
  }
  leaveStep();
}

void Engine::runBinding(const std::string& binding, Node& node, const std::string& extraArg) {
  OpArgs args = splitArgs(binding);
  if (args.empty()) return;
  const std::string name = args.front();
  args.erase(args.begin());
  // The widget's value goes last: "T.op 1" with extra "0.5" calls T.op with {"1", "0.5"}.
  if (!extraArg.empty()) args.push_back(extraArg);
  if (auto err = callOperation(name, args, &node)) log().error("Button", err.message());
}

}  // namespace zv
