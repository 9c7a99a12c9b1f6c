#pragma once
// The rules of an online Ludo match, with no screen or network in them: the
// shared track seen from each colour, safe cells, which token may use which
// die value, moves with their cuts and homecomings, and the dice of one turn.
// The room server's Ludo logic plays its matches with them.
//
// [SECTION] Board numbers  positions, colours, the shared track, safe cells
// [SECTION] Board          the tokens of every seat; options and moves
// [SECTION] TurnDice       the values one turn collects, sixes and extra rolls
//
// A token position is -1 (yard), 0-50 (the shared track, 0 = the colour's
// start cell) or 51-56 (the colour's own home column, 56 = home). Colours are
// Red 1, Green 2, Yellow 3, Blue 4; each starts 13 cells after the one
// before it, in that order around the track.
#include <array>
#include <cstddef>
#include <vector>

namespace zv::ludo::rules {

// ---- [SECTION] Board numbers ----------------------------------------------------------

inline constexpr int kYard = -1;
inline constexpr int kLastTrackPosition = 50;
inline constexpr int kHome = 56;
inline constexpr int kTrackCells = 52;
inline constexpr int kMaxTokens = 4;
inline constexpr int kOpeningValue = 6;
inline constexpr int kSixesThatForfeit = 3;

inline constexpr int kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4;
bool isColor(int c);
// The colour across the board (Red-Yellow, Green-Blue): a two-seat table
// plays opposite colours, so both have the same way to go.
int oppositeColor(int c);

// The shared track cell (0-51, counted from Red's start cell) of a colour's
// position 0-50; -1 in the yard and the home column, where nobody meets.
int trackCell(int color, int position);
// Start cells and the cell eight steps after each: nobody is cut there.
bool isSafeCell(int trackCell);
// Whether a token at position can move by value: a six opens a token from
// the yard; on the board only an exact count reaches home.
bool canMove(int position, int value);
// Where that move ends (the start cell for an opening).
int targetOf(int position, int value);

// ---- [SECTION] Board ------------------------------------------------------------------

// A token that a move sent back to its yard.
struct Cut {
  int seat = 0;
  int token = 0;  // 1-based
  int from = 0;   // where it stood
};

struct Move {
  int seat = 0;
  int token = 0;  // 1-based
  int from = 0, to = 0;
  std::vector<Cut> cuts;
  bool home = false;  // the token reached home with this move
};

// A token that may move, with the distinct values it may use in the order
// the turn collected them.
struct Option {
  int token = 0;  // 1-based
  std::vector<int> values;
};

class Board {
 public:
  // Every seat plays tokensPerSeat tokens (1-4; anything else counts as 4).
  explicit Board(int tokensPerSeat);

  // Adds a seat of a colour with every token in its yard; its index.
  int addSeat(int color);
  int seats() const { return static_cast<int>(seats_.size()); }
  int tokens() const { return tokens_; }
  int color(int seat) const { return seats_.at(seat).color; }
  // Position of a seat's token (1-based).
  int position(int seat, int token) const;
  // Puts a token anywhere (-1 to 56), for setting up positions in tests.
  void place(int seat, int token, int position);

  // The seat's tokens that can use one of the values, in token order.
  std::vector<Option> options(int seat, const std::vector<int>& values) const;
  // Moves a token by value (canMove must hold: callers offer only options).
  // Only the moved token cuts, and only where it stops: on a cell that is
  // not safe, each other seat with exactly one token there loses it; two or
  // more of one seat form a block and stay.
  Move move(int seat, int token, int value);
  // Every token of the seat is home.
  bool hasWon(int seat) const;
  // Takes a seat off the board (it left the match): its tokens go to the
  // yard and are no longer met or cut. The tokens it had out.
  std::vector<Cut> retire(int seat);
  bool retired(int seat) const { return seats_.at(seat).retired; }

 private:
  struct Seat {
    int color = 0;
    std::array<int, kMaxTokens> at{kYard, kYard, kYard, kYard};
    bool retired = false;
  };
  std::vector<Seat> seats_;
  int tokens_ = kMaxTokens;
};

// ---- [SECTION] TurnDice ---------------------------------------------------------------

// The values one turn has collected. A six rolls again; the third six in a
// row forfeits the turn. A cut or a token home earns one more roll once the
// values are played.
class TurnDice {
 public:
  enum class Next { RollAgain, Forfeit, Play };

  // A new turn: no values, no sixes, no extra roll.
  void reset();
  // Adds a rolled value (1-6) and says what comes next. On a forfeit the
  // values are gone.
  Next rolled(int value);
  const std::vector<int>& values() const { return values_; }
  // Removes the first occurrence of value; false when there is none.
  bool use(int value);
  // Drops what cannot be played.
  void discard() { values_.clear(); }

  void earnExtraRoll() { extra_ = true; }
  // Whether an extra roll was earned; taking it starts a fresh run of sixes
  // and drops values no token could use.
  bool takeExtraRoll();

 private:
  std::vector<int> values_;
  int sixes_ = 0;
  bool extra_ = false;
};

}  // namespace zv::ludo::rules
