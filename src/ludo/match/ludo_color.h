#pragma once
// Ludo colours: numbers, seat colours, button names, and the ring order that
// puts the local player's colour on "Player1".
#include <array>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace zv::ludo {

enum LudoColor : int { RED = 1, GREEN = 2, YELLOW = 3, BLUE = 4 };

inline constexpr std::array<const char*, 4> kSeatTags = {"Player1", "Player2", "Player3",
                                                         "Player4"};

// RGBA of a colour number 1-4; white for any other number.
Color colorOf(int number);
// "RED", "GREEN", "YELLOW", "BLUE" for 1-4; "" otherwise.
std::string_view buttonName(int number);
// Colour number of a button name, 0 for any other name.
int colorOfButton(std::string_view name);
// Colour numbers of "Player1".."Player4" when the local player has colour c
// (1-4); all zero for any other c.
std::array<int, 4> seatColors(int c);
// Colour facing c across the board (Red-Yellow, Green-Blue); 0 for others.
int oppositeColor(int c);

}  // namespace zv::ludo
