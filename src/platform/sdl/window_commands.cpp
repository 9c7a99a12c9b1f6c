/*
 * Registers script commands that check their arguments, act on the host and answer with JSON or
 * with nothing. Bad input and failed actions become a CommandError. Commands that change the
 * window or the overlay run a frame before they return, so the next command sees the result. The
 * lambdas keep a reference to the host, which must outlive their use by the runner.
 */
#include "platform/sdl/window_commands.h"

#include "platform/headless/command_support.h"
#include "platform/sdl/device_overlay.h"
#include "platform/sdl/window_host.h"

namespace zv::sdl {

using commands::OJ;

void addWindowCommands(CommandRunner& runner, WindowHost& host) {
  runner.group("window");
  runner.add("screenshot",
             "screenshot FILE            the screen at 720 x 1280 as PNG; lists placeholders drawn",
             [&host](const CommandRunner::Call& c) -> std::optional<OJ> {
               if (c.line.empty()) throw CommandError("usage: screenshot FILE");
               // The picture is drawn first because the placeholder list below comes from the
               // scene renderer's latest statistics.
               if (auto err = host.screenshot(c.line)) throw CommandError(err.message());
               return OJ{{"screenshot", c.line},
                         {"placeholders", commands::list(host.placeholdersDrawn())}};
             });
  runner.add("fast", "fast SECONDS               play SECONDS of game time as fast as frames draw",
             [&host](const CommandRunner::Call& c) -> std::optional<OJ> {
               commands::need(c, 1, "fast SECONDS");
               const double s = commands::number(c.words[0], "SECONDS");
               // The upper limit is one day of game time; 0 is accepted and plays no frame.
               if (s < 0 || s > 86400) throw CommandError("SECONDS must be from 0 to 86400");
               host.runFast(s);
               return std::nullopt;
             });
  runner.add("window", "window                     the window's size, output and renderer",
             [&host](const CommandRunner::Call&) -> std::optional<OJ> {
               int w = 0, h = 0;
               // The size is in screen points while the output is in pixels, so the two differ on
               // a high-DPI display.
               SDL_GetWindowSize(host.window().sdl(), &w, &h);
               const CanvasView& v = host.window().view();
               return OJ{{"size", {w, h}},
                         {"output", {v.outputWidth(), v.outputHeight()}},
                         {"scale", v.scale()},
                         {"renderer", host.window().rendererName()}};
             });
  runner.add("resize", "resize W H                 resize the window (screen points)",
             [&host](const CommandRunner::Call& c) -> std::optional<OJ> {
               commands::need(c, 2, "resize W H");
               const double w = commands::number(c.words[0], "W");
               const double h = commands::number(c.words[1], "H");
               // The lower bounds match the minimum size the window itself is given. Fractions
               // pass the check and are then cut off, so 200.9 becomes 200.
               if (w < 180 || h < 320 || w > 8192 || h > 8192)
                 throw CommandError("W and H must be from 180 x 320 to 8192 x 8192");
               SDL_SetWindowSize(host.window().sdl(), int(w), int(h));
               host.frame();  // the size change arrives as an event
               return std::nullopt;
             });
  runner.add(
      "overlay", "overlay [copy|close]       the toast shown and the share panel; copy or close it",
      [&host](const CommandRunner::Call& c) -> std::optional<OJ> {
        // Without a word the command changes nothing and only reports.
        DeviceOverlay& o = host.overlay();
        const std::string what = c.words.empty() ? "" : c.words[0];
        if (what == "copy" || what == "close") {
          // Both actions need an open panel, so a script that runs them too early gets an error
          // instead of silence.
          if (!o.sharing()) throw CommandError("no share panel is open");
          if (what == "close")
            o.back();
          else
            o.copy();
          // The overlay is updated and drawn before its state is read for the answer below.
          host.frame();
        } else if (!what.empty()) {
          throw CommandError("usage: overlay [copy|close]");
        }
        return OJ{{"toast", o.toastShown()}, {"sharing", o.sharing()}, {"copied", o.copied()}};
      });
}

}  // namespace zv::sdl
