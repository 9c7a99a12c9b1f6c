/*
 * Runs the engine in an SDL window by alternating a working pass, frame(), with a sleep, rest(). A
 * pass handles the waiting events, steps the engine if something is due, moves new toasts, shares
 * and vibrations to the overlay, and draws only if the picture would differ. Events raise woken_
 * and redraw_, which force the next step and drawing, while draw() notes what it put on the screen
 * so that wantsDraw() can compare. Times are seconds since construction, from now(). Sprites, text
 * and both scene renderers use the window's SDL renderer, so they must be destroyed before the
 * window.
 */
#include "platform/sdl/window_host.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/sdl/art/picture.h"
#include "platform/sdl/device_overlay.h"
#include "platform/sdl/display_watch.h"
#include "platform/sdl/font_files.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/pointer_input.h"
#include "platform/sdl/remote_pictures.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/text_editor.h"
#include "platform/sdl/text_renderer.h"
#include "platform/sdl/window_device.h"

namespace zv::sdl {

namespace {

// Counts the calling thread's CPU time only, so time asleep in vsync or the event wait does not
// show. Only the difference of two readings is used.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr SDL_Color kBars{12, 9, 22, 255};  // beside the canvas, as a phone's bezel

// As infinity it drops out of std::min in rest(), and no clock reading ever reaches it.
constexpr double kForever = std::numeric_limits<double>::infinity();
// A frame for a routine deadline comes this much after it, so that the
// frame's time (whole 1/300 s steps) has reached it.
constexpr double kDeadlineSlack = 0.004;
constexpr double kCaretLook = 1.0 / 30;  // how often a resting window looks at the caret's blink
constexpr double kLongestRest = 0.5;     // and at its display and the programs it started

// Pointer motion with no button held does nothing in the game.
bool quiet(const SDL_Event& e) {
  // handle() ignores the same motions, so letting them pass without a step or a redraw loses
  // nothing.
  return e.type == SDL_MOUSEMOTION && !(e.motion.state & SDL_BUTTON_LMASK);
}

}  // namespace

WindowHost::WindowHost(WindowHostOptions options, Registry& registry) : opts_(std::move(options)) {
  if (opts_.echoLog) log_.setEcho(true, opts_.echoLevel);
  // now() counts from here, so firstFrameSeconds() includes opening the window and building the
  // services.
  startTicks_ = SDL_GetPerformanceCounter();
  libs_ = SdlLibraries::share();
  window_ = std::make_unique<Window>(opts_.window, log_);
  device_ = std::make_unique<WindowDevice>(journal_, log_, opts_.urlOpener);
  // Sound starts after the first frame: opening the device is slow.
  audio_ = std::make_unique<SdlAudio>(log_, journal_, opts_.assetsDir / "sounds", false);
  // A queue given in the options belongs to the caller; otherwise the host's own is used. The
  // fakes are built on the chosen queue even when real services replace them below.
  queue_ = opts_.mainQueue ? opts_.mainQueue : &ownQueue_;
  fakeHttp_ = std::make_unique<FakeHttp>(*queue_);
  fakeRoom_ = std::make_unique<FakeRoomService>(*queue_);
  prefs_ = std::make_unique<Preferences>(opts_.dataDir, log_);

  EngineServices s;
  s.log = &log_;
  s.prefs = prefs_.get();
  s.device = device_.get();
  s.audio = audio_.get();
  s.http = opts_.http ? opts_.http : fakeHttp_.get();
  s.room = opts_.room ? opts_.room : fakeRoom_.get();
  s.journal = &journal_;
  s.mainQueue = queue_;
  engine_ = std::make_unique<Engine>(s, registry, opts_.assetsDir, opts_.seed);
  PacerOptions p;
  p.frameRate = std::max(1, opts_.frameRate);
  pacer_ = std::make_unique<FramePacer>(*engine_, p);

  // Work handed over by other threads wakes the event wait.
  wakeEvent_ = SDL_RegisterEvents(1);
  // SDL_RegisterEvents returns -1 when no event numbers are left; handed-over work then cannot cut
  // a sleep short. The callback copies the event type instead of holding the host, so another
  // thread calling it touches no host state. handle() ignores the event, but handleEvent() has
  // already raised woken_ by then.
  if (wakeEvent_ != std::uint32_t(-1)) {
    const std::uint32_t type = wakeEvent_;
    queue_->setWakeup([type] {
      SDL_Event e{};
      e.type = type;
      SDL_PushEvent(&e);
    });
  }

  SDL_Renderer* r = window_->renderer();
  remote_ = std::make_unique<RemotePictures>(*s.http, *queue_, log_);
  pictures_ = std::make_unique<PictureStore>(log_, artPictures(opts_.assetsDir / "pictures"),
                                             remote_.get());
  sprites_ = std::make_unique<SpriteCache>(r, log_);
  text_ = std::make_unique<TextRenderer>(r, log_, loadLabelFont(log_, opts_.fontFile));
  renderer_ = std::make_unique<SceneRenderer>(r, *pictures_, *sprites_, *text_);
  // The overlay has its own scene renderer over the same caches, so its statistics stay apart from
  // the game screen's.
  overlayRenderer_ = std::make_unique<SceneRenderer>(r, *pictures_, *sprites_, *text_);
  overlay_ = std::make_unique<DeviceOverlay>(
      *engine_, [this](const std::string& t, float size) { return text_->lineWidth(t, size); });
  editor_ = std::make_unique<TextEditor>(*engine_, [this] { return now(); });
  pointer_ = std::make_unique<PointerInput>(*engine_, *overlay_);
  // The caret goes where the field was touched, in the line as it was drawn.
  pointer_->onFieldTouched([this](Node& field, Vec2 point, bool hadFocus) {
    // The touched position must be measured against the line as it stood on the screen: the
    // editor's text and caret if the field was already being edited, otherwise the field without
    // editing state.
    RenderState drawn;
    if (hadFocus) {
      drawn.editing = &field;
      drawn.editText = editor_->text();
      drawn.caret = editor_->caret();
    }
    const CanvasView& view = window_->view();
    editor_->setCaret(renderer_->inputCaretAt(field, view, drawn, view.toPixels(point)), now());
  });
  // Starts the frame clock after the setup, so that loading time is not handed to the engine as
  // game time.
  lastFrame_ = now();
}

WindowHost::~WindowHost() {
  // The queue may be the caller's and outlive this host, so its wakeup is removed before SDL is
  // let go.
  queue_->setWakeup({});
  pointer_.reset();
  editor_.reset();
  overlay_.reset();
  pacer_.reset();
  engine_.reset();  // the screens go first: their requests and sounds stop
  remote_.reset();
  overlayRenderer_.reset();
  renderer_.reset();
  text_.reset();
  sprites_.reset();
  pictures_.reset();
  audio_.reset();
  window_.reset();
  libs_.reset();
  art::releaseCaches();  // the font and drawing caches, once nothing draws any more
}

double WindowHost::now() const {
  return double(SDL_GetPerformanceCounter() - startTicks_) / double(SDL_GetPerformanceFrequency());
}

bool WindowHost::quitRequested() const {
  return closed_ || device_->quitRequested();
}

bool WindowHost::displayLost() const {
  return DisplayWatch::lost();
}

void WindowHost::run() {
  while (!quitRequested()) {
    frame();
    rest(kForever);
  }
}

// Passing the end time to rest() keeps a still screen from sleeping past it. With zero or negative
// seconds no frame runs.
void WindowHost::runFor(double seconds) {
  const double until = now() + seconds;
  while (!quitRequested() && now() < until) {
    frame();
    rest(until);
  }
}

void WindowHost::runFast(double seconds) {
  const bool paced = paced_;
  const double step = fixedStep_;
  paced_ = false;
  // A fixed step above zero also makes frame() step on every pass. The frame count is rounded to
  // the nearest: at 60 frames a second, 0.51 s is 30.6 steps and plays 31 frames.
  fixedStep_ = 1.0 / std::max(1, opts_.frameRate);
  for (auto n = std::int64_t(seconds / fixedStep_ + 0.5); n > 0 && !quitRequested(); --n) frame();
  paced_ = paced;
  fixedStep_ = step;
  lastFrame_ = now();  // the fast frames are not real time to catch up on
}

void WindowHost::frame() {
  const double wallStart = now();
  const double cpuStart = threadCpuSeconds();
  // firstFrame_ stays 0 until something is drawn, so a window that starts minimised opens its
  // sound only after it is first shown.
  if (firstFrame_ > 0) audio_->openDevice();  // the first frame is on the screen: sound next
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(e);
  if (DisplayWatch::lost() && !closed_) {
    log_.error("Window", "the display went away: closing the window (everything is saved)");
    closed_ = true;
  }

  // Unpaced frames (benchmarks, fast play) step and draw every time.
  const bool every = !paced_ || fixedStep_ > 0;
  // Read after the events, so the step covers the time they took. A pass that does not step leaves
  // lastFrame_ alone, and the skipped time goes into the next step.
  const double t = now();
  // Idle means that the engine has nothing due at its present game time. Such a pass still steps
  // if an event came in or the deadline has arrived.
  const bool idle = !every && engine_->nextFrameDue() > engine_->time();
  const bool step = every || woken_ || !idle || t >= engineWakeAt();
  if (step) {
    const double elapsed = fixedStep_ > 0 ? fixedStep_ : t - lastFrame_;
    // After a rest the whole of it is game time: routine deadlines keep to
    // the clock. A stall while busy is cut short instead (see FramePacer).
    if (idle)
      pacer_->stepAfterIdle(elapsed);
    else
      pacer_->stepElapsed(elapsed);
    lastFrame_ = t;
    woken_ = false;
    ++stepped_;
  }
  // Runs after the step, so a toast raised in this step can appear in this frame's drawing.
  presentDevice();
  device_->opener().reap();
  const bool drawn = !minimised_ && !closed_ && (every || wantsDraw());
  if (drawn) {
    draw(true);
    ++frameCount_;
  }

  const double cpu = threadCpuSeconds() - cpuStart;
  const double wall = now() - wallStart;
  // Taken before the wait below, and only for passes that did something; otherwise idle passes
  // would pull the averages down.
  if (recording_ && (step || drawn)) frames_.push_back({cpu * 1000, wall * 1000});
  if (firstFrame_ == 0 && drawn) firstFrame_ = now();

  // Frames come at the frame rate: vsync already waited when it works; the
  // software renderer and a hidden window wait here, for events meanwhile.
  if (!paced_ || !(step || drawn)) return;
  // A minimised window draws nothing, so ten passes a second are enough for it.
  const double period = minimised_ ? 0.1 : 1.0 / std::max(1, opts_.frameRate);
  // The remainder is worked out again after each event, so events do not stretch the frame. At 60
  // frames a second, a frame that took 5 ms leaves 11.7 ms: it waits 11 ms, and the last 0.7 ms is
  // below the limit and skipped.
  for (double left = wallStart + period - now(); left > 0.001 && !quitRequested();
       left = wallStart + period - now()) {
    if (SDL_WaitEventTimeout(&e, std::max(1, int(left * 1000)))) handleEvent(e);
  }
}

// Turns a deadline in game time into window time, taking lastFrame_ as the moment the engine
// reached time(). With the engine at 40.0, a deadline at 41.5 and lastFrame_ at 100.0, the result
// is 101.504. A deadline already reached gives lastFrame_, which is not in the future, so the step
// comes at once.
double WindowHost::engineWakeAt() const {
  const double due = engine_->nextFrameDue();
  if (due == Engine::kNever) return kForever;
  const double ahead = due - engine_->time();
  return ahead > 0 ? lastFrame_ + ahead + kDeadlineSlack : lastFrame_;
}

bool WindowHost::wantsDraw() const {
  if (redraw_ || unbaked_ || overlay_->moving() || engine_->changes() != changesDrawn_ ||
      !(overlay_->shake() == shakeDrawn_))
    return true;
  // A resting caret asks for a drawing only when its blink has flipped since the last one.
  return editor_->editing() && editor_->caretVisible(now()) != caretDrawn_;
}

// While nothing moves: sleeps in the event wait until an event, the engine's
// next deadline, the caret's next look, or until (real time).
void WindowHost::rest(double until) {
  if (!paced_ || fixedStep_ > 0) return;
  // A minimised window cannot satisfy wantsDraw() by drawing, so the loop must not end for it;
  // otherwise run() would spin.
  const bool drawable = !minimised_ && !closed_;
  while (!quitRequested() && !woken_ && !(drawable && wantsDraw())) {
    const double t = now();
    // Waking at least every kLongestRest gives frame() the chance to notice a lost display and to
    // reap opened programs, even if nothing else happens.
    double wake = std::min({until, engineWakeAt(), t + kLongestRest});
    if (editor_->editing()) wake = std::min(wake, t + kCaretLook);
    if (wake <= t) return;
    SDL_Event e;
    // Rounded up to whole milliseconds, so the wait does not end just short of the deadline and
    // cause a useless pass. On a timeout the caller's next frame() decides what is due.
    if (!SDL_WaitEventTimeout(&e, std::max(1, int(std::ceil((wake - t) * 1000))))) return;
    handleEvent(e);
  }
}

void WindowHost::presentDevice() {
  for (auto& t : device_->takeToasts()) overlay_->toast(t);
  for (auto& s : device_->takeShares()) overlay_->share(s);
  for (int i = device_->takeVibrations(); i > 0; --i) overlay_->vibrate();
  overlay_->update(now());
}

void WindowHost::draw(bool toWindow) {
  SDL_Renderer* r = window_->renderer();
  // A screenshot does not raise frameCount_, so it shares its number with the next window frame.
  const std::int64_t f = frameCount_;
  pictures_->beginFrame(f);
  // A window frame may leave sprites unbaked for later frames. A screenshot has no later frame, so
  // its limit is practically none and bakeAll is set below.
  sprites_->beginFrame(f, toWindow ? 0.006 : 1e9);
  text_->beginFrame(f);
  const CanvasView view =
      toWindow ? window_->view() : CanvasView(int(kCanvasWidth), int(kCanvasHeight));
  SDL_SetRenderDrawColor(r, kBars.r, kBars.g, kBars.b, kBars.a);
  SDL_RenderClear(r);
  RenderState state;
  state.pressed = pointer_->pressed();
  // The editor's text is shown only while engine and editor agree on the field; during a change of
  // focus the two may differ.
  if (Node* n = engine_->focusedInput(); n && n == editor_->editing()) {
    state.editing = n;
    state.editText = editor_->text();
    state.caret = editor_->caret();
    state.caretOn = editor_->caretVisible(now());
  }
  const Vec2 shake = overlay_->shake();
  // The shake is in design units with y upwards, while pixels run downwards, hence the minus. At
  // scale 1.5 a shake of (3, 2) moves the scene by (4.5, -3) pixels. The overlay is drawn without
  // this offset.
  state.offset = {shake.x * view.scale(), -shake.y * view.scale()};
  state.bakeAll = !toWindow;
  if (Scene* scene = engine_->scene()) renderer_->draw(*scene, view, state);
  RenderState top;
  top.pressed = overlay_->pressed();
  top.bakeAll = !toWindow;
  overlayRenderer_->draw(overlay_->scene(), view, top);
  // A screenshot leaves the notes below untouched, since the window itself still shows the older
  // picture.
  if (!toWindow) return;
  SDL_RenderPresent(r);
  // What is on the screen now, for telling whether the next pass must draw.
  const int fallback = renderer_->stats().fallback + overlayRenderer_->stats().fallback;
  // Keeps drawing while the number of unbaked sprites changes and stops when it repeats, so
  // sprites that never bake cannot keep the window busy. Counts of 12, 5, 5 ask for another
  // drawing after the first two only.
  unbaked_ = fallback > 0 && fallback != fallbackDrawn_;
  fallbackDrawn_ = fallback;
  changesDrawn_ = engine_->changes();
  // Stores the caret state that was drawn instead of asking again, so a blink during the drawing
  // is still noticed.
  caretDrawn_ = state.caretOn;
  shakeDrawn_ = shake;
  redraw_ = false;
}

Error WindowHost::screenshot(const std::filesystem::path& file) {
  SDL_Renderer* r = window_->renderer();
  const int w = int(kCanvasWidth), h = int(kCanvasHeight);
  SDL_Texture* target =
      SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) return Error::because(std::string("cannot draw off screen: ") + SDL_GetError());
  SDL_SetRenderTarget(r, target);
  draw(false);
  std::vector<std::uint32_t> pixels(std::size_t(w) * h);
  // Reads from the current render target, so it must come before the target is reset. The result
  // is checked only after the texture is released, which covers both outcomes.
  const int read = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
  SDL_SetRenderTarget(r, nullptr);
  SDL_DestroyTexture(target);
  if (read != 0) return Error::because(std::string("cannot read the picture: ") + SDL_GetError());
  for (std::uint32_t& p : pixels) p |= 0xFF000000u;  // a screen has no see-through parts
  // The surface borrows the pixel buffer without copying it, so the vector must live until the
  // surface is freed.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return Error::because(std::string("cannot hold the picture: ") + SDL_GetError());
  const int saved = IMG_SavePNG(surface, file.string().c_str());
  SDL_FreeSurface(surface);
  if (saved != 0) return Error::because("cannot write " + file.string() + ": " + IMG_GetError());
  return {};
}

std::vector<std::string> WindowHost::placeholdersDrawn() const {
  std::vector<std::string> out = renderer_->stats().placeholders;
  // std::unique removes only neighbouring duplicates, hence the sort. Placeholders in the overlay
  // are not included.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::size_t WindowHost::textureBytes() const {
  return sprites_->bytes() + text_->bytes();
}

std::size_t WindowHost::pictureBytes() const {
  return pictures_->bytes();
}

void WindowHost::handleEvent(const SDL_Event& e) {
  // Raised even for events that handle() ignores; the wake event posted by other threads relies on
  // this.
  if (!quiet(e)) woken_ = redraw_ = true;
  handle(e);
}

void WindowHost::handle(const SDL_Event& e) {
  const double t = now();
  const CanvasView& view = window_->view();
  auto design = [&](PixelPoint px) { return view.toDesign(px); };
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != window_->id()) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          window_->refreshView();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
          minimised_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The release may go to another window, so a press in progress is dropped here instead
          // of staying held.
          pointer_->cancel();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The renderer lost its textures: every one is made again when next drawn.
      log_.warn("Window", "the renderer lost its textures; drawing them again");
      // pictures_ is kept, because it was built without the renderer and so has no textures to
      // lose.
      sprites_->clear();
      text_->clear();
      renderer_->forgetNodes();
      overlayRenderer_->forgetNodes();
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL also reports touches as mouse events under this id. They are skipped here, as the
      // finger events below already handle them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      {
        const PixelPoint px = window_->toOutput(float(e.button.x), float(e.button.y));
        pointer_->down(design(px), view.onCanvas(px), t);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
      pointer_->move(design(window_->toOutput(float(e.motion.x), float(e.motion.y))));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      pointer_->up(design(window_->toOutput(float(e.button.x), float(e.button.y))), t);
      break;
    case SDL_FINGERDOWN: {
      // SDL gives finger positions as fractions of the window, not as window coordinates, hence a
      // different conversion from the mouse's. A second finger starts no new press while one is
      // held.
      const PixelPoint px = window_->touchToOutput(e.tfinger.x, e.tfinger.y);
      if (!pointer_->held()) pointer_->down(design(px), view.onCanvas(px), t);
      break;
    }
    case SDL_FINGERMOTION:
      pointer_->move(design(window_->touchToOutput(e.tfinger.x, e.tfinger.y)));
      break;
    case SDL_FINGERUP:
      pointer_->up(design(window_->touchToOutput(e.tfinger.x, e.tfinger.y)), t);
      break;
    case SDL_TEXTINPUT:
      editor_->insert(e.text.text, t);
      break;
    case SDL_KEYDOWN:
      handleKey(e.key);
      break;
    default:
      break;
  }
}

void WindowHost::handleKey(const SDL_KeyboardEvent& k) {
  const double t = now();
  const SDL_Keycode key = k.keysym.sym;
  const bool back = key == SDLK_ESCAPE || key == SDLK_AC_BACK;
  if (back) {
    // The back key closes what is on top first, as on a phone.
    if (overlay_->back()) return;
    if (engine_->focusedInput()) {
      engine_->endEditing();
      return;
    }
    engine_->pressBack();
    return;
  }
  // The remaining keys only edit or leave a field, so without a focused one they do nothing.
  if (!engine_->focusedInput()) return;
  const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (auto err = engine_->submit()) log_.debug("Input", err.message());
      break;
    case SDLK_TAB:
      if (auto err = engine_->focusNext((k.keysym.mod & KMOD_SHIFT) != 0))
        log_.debug("Input", err.message());
      break;
    case SDLK_BACKSPACE:
      editor_->backspace(t);
      break;
    case SDLK_DELETE:
      editor_->erase(t);
      break;
    case SDLK_LEFT:
      editor_->left(t);
      break;
    case SDLK_RIGHT:
      editor_->right(t);
      break;
    case SDLK_HOME:
      editor_->home(t);
      break;
    case SDLK_END:
      editor_->end(t);
      break;
    case SDLK_v:
      if (ctrl && SDL_HasClipboardText()) {
        // SDL allocates this text and wants it back through SDL_free, so it is copied first.
        char* clip = SDL_GetClipboardText();
        std::string text = clip ? clip : "";
        SDL_free(clip);
        // Fields take one line, so the paste stops at the first line break: "abc\r\ndef" inserts
        // "abc". Without a break the whole text goes in.
        editor_->insert(text.substr(0, text.find_first_of("\r\n")), t);
      }
      break;
    default:
      break;
  }
}

}  // namespace zv::sdl
