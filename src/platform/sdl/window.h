#pragma once
// Window: the SDL libraries, a portrait window and its renderer.
//
// The window is resizable and high-DPI aware: the renderer draws at the
// output's full pixel size and the canvas is fitted into it. By default it
// opens at the largest 9:16 size that fits the display's usable area (at
// most the design size), with the GPU renderer and vsync; SDL's software
// renderer is used when asked for, when no GPU renderer can be made, or when
// the GPU renderer's OpenGL is itself a software rasteriser (llvmpipe and the
// like under Xvfb or without a GPU driver), which costs several cores to do
// what SDL's software renderer does on one.
#include <SDL2/SDL.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/log.h"
#include "platform/sdl/canvas_view.h"

namespace zv::sdl {

struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class RendererChoice {
  Automatic,  // the GPU renderer when there is a GPU behind it, else the software one
  Gpu,        // the GPU renderer whenever one can be made, even one drawn in software
  Software,   // SDL's software renderer
};

// "auto", "gpu" or "software"; false for anything else.
bool parseRendererChoice(const std::string& name, RendererChoice& out);

struct WindowOptions {
  int width = 0, height = 0;  // window size in screen points; 0 fits the display
  RendererChoice renderer = RendererChoice::Automatic;
  bool vsync = true;
  bool hidden = false;
  std::string title = "Zenvora";
};

// SDL, SDL_ttf and SDL_image, initialised for the life of the object.
//
// A program starts them before any thread of its own (share() early in main,
// held until the end): SDL's start opens D-Bus, which with no session bus in
// the environment forks a helper to launch one, and a child forked while
// another thread holds a lock it needs before its exec (the sanitizers'
// allocator's, say) never gets there, leaving SDL_Init waiting on its pipe.
class SdlLibraries {
 public:
  // The running libraries if something holds them, else a fresh start; they
  // stop when the last holder lets go. Throws WindowError.
  static std::shared_ptr<SdlLibraries> share();

  SdlLibraries();  // throws WindowError
  ~SdlLibraries();
  SdlLibraries(const SdlLibraries&) = delete;
  SdlLibraries& operator=(const SdlLibraries&) = delete;
};

class Window {
 public:
  Window(const WindowOptions& options, Log& log);  // throws WindowError
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  std::uint32_t id() const { return SDL_GetWindowID(window_); }
  bool software() const { return software_; }
  const std::string& rendererName() const { return rendererName_; }

  // The canvas in the renderer's output, refreshed on size changes.
  const CanvasView& view() const { return view_; }
  void refreshView();
  // A point in window coordinates (screen points) in output pixels.
  PixelPoint toOutput(float x, float y) const;
  // A touch position (0..1 across the window) in output pixels.
  PixelPoint touchToOutput(float x, float y) const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool software_ = false;
  std::string rendererName_;
  CanvasView view_;
};

}  // namespace zv::sdl
