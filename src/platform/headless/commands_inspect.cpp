// Script commands: looking at the screen.
#include "platform/headless/command_support.h"
#include "platform/state_json.h"

namespace zv {

using namespace commands;

// The handlers keep a reference to the engine but ask it for the scene on each call, so they
// follow scene changes.
void CommandRunner::addInspectCommands() {
  group("looking at the screen");
  Engine& e = host_.scriptEngine();
  add("dump", "dump [NODE]                the subtree as JSON",
      [this, &e](const Call& c) -> std::optional<OJ> {
        if (c.words.empty()) {
          if (!e.scene()) throw CommandError("no scene is open");
          OJ j = nodeJson(e.scene()->root(), true);
          // Replaces the root node's own name in the answer with the scene's name.
          j["name"] = e.scene()->name();
          return j;
        }
        // Takes the whole argument text, not the first word, so a reference may contain spaces.
        return nodeJson(node(c.line), true);
      });
  add("inspect", "inspect NODE               the node and its components' fields",
      [this](const Call& c) -> std::optional<OJ> {
        need(c, 1, "inspect NODE");
        return inspectJson(node(c.line));
      });
  add("find", "find NAME                  paths of every node with that name",
      [&e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "find NAME");
        if (!e.scene()) throw CommandError("no scene is open");
        OJ paths = OJ::array();
        std::vector<Node*> stack{&e.scene()->root()};
        std::vector<Node*> order;
        while (!stack.empty()) {
          Node* n = stack.back();
          stack.pop_back();
          // Skipping here, before the children are pushed, leaves out the whole subtree of a
          // destroyed node.
          if (n->destroyed()) continue;
          // A node without a parent is the root, which is never reported.
          if (n->parent() && n->name() == c.line) paths.push_back(n->path());
          // The stack pops last in, first out, so children go on in reverse: with children A and
          // B, A and everything below it are visited before B.
          for (auto it = n->children().rbegin(); it != n->children().rend(); ++it)
            stack.push_back(it->get());
        }
        return paths;
      });
  add("findtag", "findtag TAG                paths of every node with that tag",
      [&e](const Call& c) -> std::optional<OJ> {
        need(c, 1, "findtag TAG");
        if (!e.scene()) throw CommandError("no scene is open");
        OJ paths = OJ::array();
        for (Node* n : e.scene()->findAllWithTag(c.line)) paths.push_back(n->path());
        return paths;
      });
}

}  // namespace zv
