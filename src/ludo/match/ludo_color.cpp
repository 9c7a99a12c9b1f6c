/*
 * Holds the fixed tables that tie colour numbers 1 to 4 to their RGBA, button names, seats and
 * facing colours. They are plain lookups without state, and an unknown input gets a neutral result
 * instead of an error.
 */
#include "ludo/match/ludo_color.h"

namespace zv::ludo {

Color colorOf(int number) {
  switch (number) {
    case RED:
      return {1.f, 0.06666667f, 0.019607844f, 1.f};
    case GREEN:
      return {0.5882353f, 0.8117647f, 0.023529412f, 1.f};
    case YELLOW:
      return {1.f, 0.7529412f, 0.019607844f, 1.f};
    case BLUE:
      return {0.f, 0.6117647f, 0.9764706f, 1.f};
    default:
      return Color::white();
  }
}

std::string_view buttonName(int number) {
  switch (number) {
    case RED:
      return "RED";
    case GREEN:
      return "GREEN";
    case YELLOW:
      return "YELLOW";
    case BLUE:
      return "BLUE";
    default:
      return "";
  }
}

int colorOfButton(std::string_view name) {
  // Searches through buttonName, so the names are kept in one place; this needs the colour numbers
  // to stay consecutive.
  for (int c = RED; c <= BLUE; ++c)
    if (buttonName(c) == name) return c;
  return 0;
}

// The second entry is the colour facing the local one: for GREEN, "Player2" gets BLUE, the same
// answer as oppositeColor.
std::array<int, 4> seatColors(int c) {
  switch (c) {
    case RED:
      return {RED, YELLOW, GREEN, BLUE};
    case GREEN:
      return {GREEN, BLUE, YELLOW, RED};
    case YELLOW:
      return {YELLOW, RED, BLUE, GREEN};
    case BLUE:
      return {BLUE, GREEN, RED, YELLOW};
    default:
      return {0, 0, 0, 0};
  }
}

int oppositeColor(int c) {
  switch (c) {
    case RED:
      return YELLOW;
    case YELLOW:
      return RED;
    case GREEN:
      return BLUE;
    case BLUE:
      return GREEN;
    default:
      return 0;
  }
}

}  // namespace zv::ludo
