#pragma once
// The message panel of the account screens: created hidden from
// "_prefeb/ShowMsgPanel" under the screen, shown with a text in front of it.
#include <string>

namespace zv {
class Node;
class Component;
}  // namespace zv

namespace zv::account {

// Creates the panel under screen at (0, 0, 0), scale 1, hidden; null if the
// template cannot be built (logged).
Node* createMessagePanel(Component& screen, Node& under);
// Sets the panel's text; shows it in front when show is true.
void setMessage(Node* panel, const std::string& text, bool show = true);

}  // namespace zv::account
