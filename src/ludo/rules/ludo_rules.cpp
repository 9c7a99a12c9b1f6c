/*
 * Works out positions, legal moves and dice for a Ludo match. Board stores each token relative to
 * its own colour and turns that into a shared cell through trackCell only when seats have to be
 * compared. Both options and move rest on canMove, so a choice the first offers is one the second
 * accepts while the board stays the same. Board and TurnDice never call each other: the caller
 * passes the dice values to options, plays one with move, takes it off with use, and reports a cut
 * or homecoming through earnExtraRoll.
 */
#include "ludo/rules/ludo_rules.h"

#include <algorithm>
#include <stdexcept>

namespace zv::ludo::rules {

namespace {
constexpr int kColorStride = kTrackCells / 4;
// Start cells of the four colours and the cell eight steps after each.
constexpr std::array<int, 8> kSafeCells = {0, 8, 13, 21, 26, 34, 39, 47};
}  // namespace

bool isColor(int c) {
  return c >= kRed && c <= kBlue;
}

int oppositeColor(int c) {
  if (!isColor(c)) return 0;
  // Colours count from 1, so this is two steps round from c - 1, then back to 1-based: Red 1 gives
  // 2 % 4 + 1 = 3, Blue 4 gives 5 % 4 + 1 = 2.
  return (c + 1) % 4 + 1;
}

int trackCell(int color, int position) {
  if (!isColor(color) || position < 0 || position > kLastTrackPosition) return -1;
  // Blue at position 20 is 3 * 13 + 20 = 59, which wraps to cell 7.
  return ((color - 1) * kColorStride + position) % kTrackCells;
}

bool isSafeCell(int cell) {
  return std::find(kSafeCells.begin(), kSafeCells.end(), cell) != kSafeCells.end();
}

bool canMove(int position, int value) {
  if (value < 1 || value > 6) return false;
  if (position == kYard) return value == kOpeningValue;
  if (position < 0 || position >= kHome) return false;
  // From 53 a 3 lands on 56 and is allowed; a 4 would overshoot and is refused.
  return position + value <= kHome;
}

int targetOf(int position, int value) {
  // An opening spends the whole six on reaching the start cell; adding it to -1 would give 5.
  return position == kYard ? 0 : position + value;
}

// ---- Board ----------------------------------------------------------------------------

Board::Board(int tokensPerSeat)
    : tokens_(tokensPerSeat >= 1 && tokensPerSeat <= kMaxTokens ? tokensPerSeat : kMaxTokens) {}

int Board::addSeat(int color) {
  if (!isColor(color)) throw std::invalid_argument("not a Ludo colour");
  Seat s;
  s.color = color;
  // Tokens beyond the table's count are home from the start: never offered,
  // never met, and a seat wins when the ones it plays are home.
  for (int t = tokens_; t < kMaxTokens; ++t) s.at[t] = kHome;
  seats_.push_back(s);
  return seats() - 1;
}

int Board::position(int seat, int token) const {
  return seats_.at(seat).at.at(token - 1);
}

void Board::place(int seat, int token, int position) {
  if (position < kYard || position > kHome) throw std::invalid_argument("not a position");
  seats_.at(seat).at.at(token - 1) = position;
}

std::vector<Option> Board::options(int seat, const std::vector<int>& values) const {
  std::vector<Option> out;
  const Seat& s = seats_.at(seat);
  if (s.retired) return out;
  for (int t = 0; t < tokens_; ++t) {
    Option o{t + 1, {}};
    // Values 6, 6, 3 give a token on 10 the choices 6 and 3, and a token in the yard only 6.
    for (int v : values)
      if (canMove(s.at[t], v) && std::find(o.values.begin(), o.values.end(), v) == o.values.end())
        o.values.push_back(v);
    if (!o.values.empty()) out.push_back(std::move(o));
  }
  return out;
}

Move Board::move(int seat, int token, int value) {
  Seat& s = seats_.at(seat);
  int& at = s.at.at(token - 1);
  // Checked before anything is written, so a refused move leaves the board as it was.
  if (s.retired || token > tokens_ || !canMove(at, value))
    throw std::logic_error("a move the rules do not allow");
  Move m;
  m.seat = seat;
  m.token = token;
  // at refers to the stored position, so the old value must be read before it is overwritten
  // below.
  m.from = at;
  m.to = targetOf(at, value);
  at = m.to;
  m.home = m.to == kHome;
  const int cell = trackCell(s.color, m.to);
  // The home column gives -1 and start cells are safe, so neither a homecoming nor an opening
  // cuts.
  if (cell < 0 || isSafeCell(cell)) return m;
  for (int other = 0; other < seats(); ++other) {
    if (other == seat || seats_[other].retired) continue;
    Seat& o = seats_[other];
    int count = 0, lone = -1;
    for (int t = 0; t < tokens_; ++t)
      if (trackCell(o.color, o.at[t]) == cell) {
        ++count;
        lone = t;
      }
    // Judged seat by seat: one landing can cut a lone token of several seats while another seat's
    // pair there stays.
    if (count != 1) continue;
    m.cuts.push_back({other, lone + 1, o.at[lone]});
    o.at[lone] = kYard;
  }
  return m;
}

bool Board::hasWon(int seat) const {
  const Seat& s = seats_.at(seat);
  return std::all_of(s.at.begin(), s.at.end(), [](int p) { return p == kHome; });
}

std::vector<Cut> Board::retire(int seat) {
  Seat& s = seats_.at(seat);
  std::vector<Cut> out;
  for (int t = 0; t < tokens_; ++t)
    if (s.at[t] != kYard) {
      // Tokens already home are reported too, with from = 56.
      out.push_back({seat, t + 1, s.at[t]});
      s.at[t] = kYard;
    }
  s.retired = true;
  return out;
}

// ---- TurnDice -------------------------------------------------------------------------

void TurnDice::reset() {
  values_.clear();
  sixes_ = 0;
  extra_ = false;
}

TurnDice::Next TurnDice::rolled(int value) {
  values_.push_back(value);
  if (value != 6) return Next::Play;
  // Rolls 6, 6, 4 leave all three values to play; 6, 6, 6 leaves none and also drops an earned
  // extra roll.
  if (++sixes_ < kSixesThatForfeit) return Next::RollAgain;
  values_.clear();
  sixes_ = 0;
  extra_ = false;
  return Next::Forfeit;
}

bool TurnDice::use(int value) {
  auto it = std::find(values_.begin(), values_.end(), value);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

bool TurnDice::takeExtraRoll() {
  if (!extra_) return false;
  extra_ = false;
  sixes_ = 0;
  values_.clear();
  return true;
}

}  // namespace zv::ludo::rules
