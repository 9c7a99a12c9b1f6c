#include "platform/sdl/window.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "platform/sdl/art/picture.h"
#include "platform/sdl/display_watch.h"
#include "platform/sdl/sprite_baker.h"

namespace zv::sdl {

SdlLibraries::SdlLibraries() {
  // Desktop habits that a phone game does not want: touches are handled as
  // touches (no made-up mouse events), and the screen saver may run unless a
  // screen asks the device to stay awake.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const std::string why = SDL_GetError();
    SDL_Quit();
    throw WindowError("cannot start the video system: " + why);
  }
  if (TTF_Init() != 0) {
    const std::string why = TTF_GetError();
    SDL_Quit();
    throw WindowError("cannot start the font library: " + why);
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);  // decoders load before worker threads use them
}

std::shared_ptr<SdlLibraries> SdlLibraries::share() {
  static std::mutex mu;
  static std::weak_ptr<SdlLibraries> running;
  std::lock_guard lock(mu);
  if (auto held = running.lock()) return held;
  auto started = std::make_shared<SdlLibraries>();
  running = started;
  return started;
}

SdlLibraries::~SdlLibraries() {
  IMG_Quit();
  TTF_Quit();
  // Closing a display connection that is gone can wait for ever; the process
  // is ending anyway.
  if (!DisplayWatch::lost()) SDL_Quit();
}

namespace {

// The largest 9:16 window in points that fits the usable display area.
void fittedSize(int& w, int& h) {
  SDL_Rect usable{0, 0, 1280, 800};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const float maxH = std::min(1280.f, float(usable.h) * 0.92f);
  const float maxW = std::min(720.f, float(usable.w) * 0.92f);
  const float k = std::min(maxW / 720.f, maxH / 1280.f);
  w = std::max(180, int(720.f * k));
  h = std::max(320, int(1280.f * k));
}

// The OpenGL implementation behind a GPU renderer just made (its context is
// current), or "" when it is not OpenGL.
std::string glRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0)
    return "";
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// Mesa's and others' rasterisers that run on the CPU.
bool rasterisesInSoftware(std::string gl) {
  for (char& c : gl) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swr "})
    if (gl.find(cpu) != std::string::npos) return true;
  return false;
}

void setIcon(SDL_Window* window) {
  const art::Picture p = art::draw("LudoImage/Trophy");
  if (p.image.empty()) return;
  Sprite s = bakeSprite(p.image, 128, 128, Color::white());
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(s.argb.data(), s.width, s.height, 32,
                                                         s.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

bool parseRendererChoice(const std::string& name, RendererChoice& out) {
  if (name == "auto")
    out = RendererChoice::Automatic;
  else if (name == "gpu")
    out = RendererChoice::Gpu;
  else if (name == "software")
    out = RendererChoice::Software;
  else
    return false;
  return true;
}

Window::Window(const WindowOptions& o, Log& log) {
  int w = o.width, h = o.height;
  if (w <= 0 || h <= 0) fittedSize(w, h);
  const bool software = o.renderer == RendererChoice::Software;
  // The software renderer presents through the window surface; without this
  // SDL would present that surface through a GL context, which on a machine
  // without a GPU costs more than the drawing itself.
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             flags);
  if (!window_) throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, 180, 320);
  DisplayWatch::install(window_);
  if (!software) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (o.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    if (!renderer_)
      log.warn("Window", std::string("no GPU renderer (") + SDL_GetError() +
                             "): drawing with the software renderer");
    const std::string gl = renderer_ ? glRendererName(renderer_) : "";
    if (o.renderer == RendererChoice::Automatic && rasterisesInSoftware(gl)) {
      log.info("Window", "no GPU behind OpenGL (" + gl + "): drawing with the software renderer");
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (!renderer_) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!renderer_) {
    const std::string why = SDL_GetError();
    SDL_DestroyWindow(window_);
    throw WindowError("cannot draw in the window: " + why);
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    rendererName_ = info.name;
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  setIcon(window_);
  refreshView();
  log.info("Window", "window " + std::to_string(w) + "x" + std::to_string(h) + " with the " +
                         rendererName_ + " renderer");
}

Window::~Window() {
  // A window on a display that went away waits for ever to be unmapped: it is
  // left to the end of the process.
  if (DisplayWatch::lost()) return;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::refreshView() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
    SDL_GetWindowSize(window_, &w, &h);
  view_ = CanvasView(w, h);
}

PixelPoint Window::toOutput(float x, float y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float kx = ww > 0 ? float(view_.outputWidth()) / float(ww) : 1.f;
  const float ky = wh > 0 ? float(view_.outputHeight()) / float(wh) : 1.f;
  return {x * kx, y * ky};
}

PixelPoint Window::touchToOutput(float x, float y) const {
  return {x * float(view_.outputWidth()), y * float(view_.outputHeight())};
}

}  // namespace zv::sdl
