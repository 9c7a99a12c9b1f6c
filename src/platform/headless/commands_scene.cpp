// Script commands: scenes, time and input.
#include <chrono>
#include <cmath>

#include "platform/headless/command_support.h"

namespace zv {

using namespace commands;

void CommandRunner::addSceneCommands() {
  group("scenes, time and input");
  Engine& e = host_.scriptEngine();
  // Shared by start and open: an Error that tests true becomes a CommandError carrying its
  // message, and otherwise the answer is the plain {"ok":true}.
  auto opened = [](const Error& err) -> std::optional<OJ> {
    if (err) throw CommandError(err.message());
    return std::nullopt;
  };
  add("start", "start                      launch at \"Splash\"",
      [&e, opened](const Call&) { return opened(e.openScene("Splash")); });
  add("open", "open SCENE                 open a scene by name", [&e, opened](const Call& c) {
    need(c, 1, "open SCENE");
    return opened(e.openScene(c.words[0]));
  });
  add("scene", "scene                      {\"scene\":NAME}",
      [&e](const Call&) -> std::optional<OJ> {
        return OJ{{"scene", e.sceneName()}};
      });
  add("advance", "advance SECONDS            run frames (60 Hz) and fixed ticks (50 Hz)",
      [this](const Call& c) -> std::optional<OJ> {
        need(c, 1, "advance SECONDS");
        const double s = number(c.words[0], "SECONDS");
        // The upper bound is one day of virtual time, so a mistyped number cannot keep the script
        // running frames without end.
        if (s < 0 || s > 86400) throw CommandError("SECONDS must be from 0 to 86400");
        host_.scriptAdvance(s);
        return std::nullopt;
      });
  // Lets several driver processes take a step together (two players
  // pressing Play at one moment): frames run until the wall clock says so.
  add("at", "at UNIX_SECONDS             run frames until the wall clock reaches that time",
      [this](const Call& c) -> std::optional<OJ> {
        need(c, 1, "at UNIX_SECONDS");
        const double when = number(c.words[0], "UNIX_SECONDS");
        // Uses system_clock because its epoch is common to all processes. steady_clock counts from
        // an arbitrary point, so a time passed in from outside would mean nothing to it.
        auto now = [] {
          return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
              .count();
        };
        // Only times too far ahead are refused. A time already past runs no frames and still
        // answers ok.
        if (when - now() > 86400) throw CommandError("UNIX_SECONDS is more than a day away");
        while (now() < when) host_.scriptAdvance(1.0 / 60);
        return std::nullopt;
      });
  // Waits on what a real server makes happen: a match's result panel, a
  // scene the next reply opens, a loading screen going away. Frames run one
  // at a time, so nothing that shows or hides the node is skipped.
  add("until",
      "until SECONDS NODE|!NODE...  run frames until a NODE is shown (!NODE: hidden): "
      "{\"shown\":NODE,\"after\":S}",
      [this](const Call& c) -> std::optional<OJ> {
        need(c, 2, "until SECONDS NODE|!NODE...");
        const double limit = number(c.words[0], "SECONDS");
        if (limit < 0 || limit > 86400) throw CommandError("SECONDS must be from 0 to 86400");
        constexpr double kFrame = 1.0 / 60;
        // The nodes are checked before the first frame, so a condition that already holds answers
        // with "after" 0. waited adds up the time of the frames run, not wall-clock time.
        for (double waited = 0;; waited += kFrame) {
          // The nodes are tried in the order given and the first one that matches ends the
          // command, so earlier references win when several match in the same frame.
          for (std::size_t i = 1; i < c.words.size(); ++i) {
            const std::string& ref = c.words[i];
            // A lone "!" has no name after it and is looked up as a node reference itself.
            const bool hidden = ref.size() > 1 && ref[0] == '!';
            Node* n = nullptr;
            // Looked up again on every pass, since a frame may open another scene or create or
            // destroy the node.
            try {
              n = &node(hidden ? ref.substr(1) : ref);
            } catch (const CommandError&) {
              // Not in this scene (yet).
            }
            // A node that cannot be found counts as hidden, so !NODE is met at once when the scene
            // has no such node.
            const bool shown = n && n->activeInHierarchy();
            // Matches when NODE is shown (true != false) or !NODE is hidden (false != true). The
            // answer repeats the reference as typed, with its "!", and rounds the time to
            // hundredths: one frame gives 0.02.
            if (shown != hidden)
              return OJ{{"shown", ref}, {"after", std::round(waited * 100) / 100}};
          }
          // The half frame absorbs rounding error in the running sum. A limit of 1 s runs exactly
          // 60 frames: after 59 the test compares about 0.992 with 1 and goes on, after 60 about
          // 1.008 and stops. A limit of 0 checks once and runs no frame.
          if (waited + kFrame / 2 > limit) break;
          host_.scriptAdvance(kFrame);
        }
        throw CommandError("none of the nodes was shown within " + c.words[0] + " s");
      });
  add("click", "click NODE                 press a button (active and interactable)",
      [this, &e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "click NODE");
        if (auto err = e.click(node(c.line))) throw CommandError(err.message());
        return std::nullopt;
      });
  add("tap", "tap NODE                   touch a non-button object such as a token",
      [this, &e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "tap NODE");
        if (auto err = e.tap(node(c.line))) throw CommandError(err.message());
        return std::nullopt;
      });
  add("type", "type NODE TEXT             enter text in a text input",
      [this, &e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "type NODE TEXT");
        // NODE is a single word here, unlike in click and tap, because the text follows it; a
        // reference with spaces would be split. With no TEXT, an empty string is entered.
        if (auto err = e.type(node(c.words[0]), c.restAfter(1))) throw CommandError(err.message());
        return std::nullopt;
      });
  add("slide", "slide NODE VALUE           move a slider",
      [this, &e](const Call& c) -> std::optional<OJ> {
        need(c, 2, "slide NODE VALUE");
        Node& n = node(c.words[0]);
        const float want = float(number(c.words[1], "VALUE"));
        if (auto err = e.slide(n, want)) throw CommandError(err.message());
        return std::nullopt;
      });
  add("touch", "touch X Y                  touch the canvas at design pixels (origin centre, y up)",
      [&e](const Call& c) -> std::optional<OJ> {
        need(c, 2, "touch X Y");
        const float x = float(number(c.words[0], "X")), y = float(number(c.words[1], "Y"));
        Node* hit = e.hitTest({x, y});
        if (auto err = e.touch({x, y})) throw CommandError(err.message());
        return OJ{{"touched", hit ? hit->path() : std::string()}};
      });
  // The answer shared by key and focus: the path of the focused input, or "" when there is none.
  auto focused = [&e] {
    Node* f = e.focusedInput();
    return OJ{{"focus", f ? f->path() : std::string()}};
  };
  add("key",
      "key KEY                    back; or tab, shift-tab, enter in the focused text input: "
      "{\"focus\":NODE}",
      [&e, focused](const Call& c) -> std::optional<OJ> {
        // Anything but exactly one word leaves k empty, which falls through to the usage error
        // below.
        const std::string k = c.words.size() == 1 ? c.words[0] : "";
        Error err;
        if (k == "back") {
          // As on a phone, the back key first ends typing.
          if (!e.focusedInput()) {
            // With no input focused, the key goes to the engine and the answer is a plain ok,
            // without "focus".
            e.pressBack();
            return std::nullopt;
          }
          e.endEditing();
        } else if (k == "tab" || k == "shift-tab") {
          err = e.focusNext(k == "shift-tab");
        } else if (k == "enter") {
          err = e.submit();
        } else {
          throw CommandError("usage: key back|tab|shift-tab|enter");
        }
        if (err) throw CommandError(err.message());
        // Asked for after the key has been handled, so it reports where the focus ended up.
        return focused();
      });
  add("focus", "focus [NODE]               give a text input the focus: {\"focus\":NODE}",
      [this, &e, focused](const Call& c) -> std::optional<OJ> {
        // Without NODE the focus is left alone and only reported.
        if (!c.line.empty())
          if (auto err = e.focus(node(c.line))) throw CommandError(err.message());
        return focused();
      });
  add("call", "call Type.operation [ARG...]  run a registered operation",
      [&e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "call Type.operation [ARG...]");
        // The first word names the operation and the rest are its arguments. They were split at
        // whitespace, so a single argument cannot contain a space.
        OpArgs args(c.words.begin() + 1, c.words.end());
        if (auto err = e.callOperation(c.words[0], args)) throw CommandError(err.message());
        return std::nullopt;
      });
  add("operations", "operations                 every registered operation name",
      [&e](const Call&) -> std::optional<OJ> {
        return OJ{{"operations", list(e.registry().operationNames())}};
      });
}

}  // namespace zv
