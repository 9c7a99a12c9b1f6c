#pragma once
// The Ludo board: numbered cells, tokens ("goti") with their seat paths, and
// the panel from which the player picks a die value for a token.
//
// [SECTION] Paths     seat path numbers, position-to-cell mapping, safe cells
// [SECTION] CellScript
// [SECTION] GotiScript
// [SECTION] NumberSelectionPanel
//
// Cells "1"-"52" are the shared track in the direction of travel; "53"-"58",
// "59"-"64", "65"-"70" and "71"-"76" are the home columns of "Player2",
// "Player4", "Player1" and "Player3". A token position is -1 (yard), 0-50
// (track, 0 = the seat's start cell) or 51-56 (home column, 56 = home).
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "ludo/match/ludo_delegate.h"
#include "platform/component.h"

namespace zv::ludo {

// ---- [SECTION] Paths -------------------------------------------------------------

struct SeatPath {
  int initialPosition = 0;  // start cell
  int homeEntryPoint = 0;   // first home-column cell
  int winingPoint = 0;      // home cell
};

// The path of "Player1".."Player4"; false for any other tag.
bool seatPath(const std::string& tag, SeatPath& out);
// Cell of a position 0-56 on a seat's path; -1 for any other position.
int cellForPosition(const SeatPath& p, int position);

inline constexpr int kInitiate = -1;  // position of a token in its yard
inline constexpr int kLimit = 56;     // position of a token at home
inline constexpr int kCellCount = 76;
// The safe cells, in their fixed order (start cells and eight steps after each).
inline constexpr std::array<int, 8> kSafePlace = {2, 10, 15, 49, 23, 28, 36, 41};
bool isSafeCell(int cell);

// Whether a token at `position` (locked when `locked`) can move by v.
bool canUseValue(bool locked, int position, int v);

// ---- [SECTION] CellScript --------------------------------------------------------

// A board cell; its node's name is its number.
class CellScript : public Component {
  ZV_COMPONENT(CellScript)
 public:
  int cellIndex = 0;
  void fields(Fields& f) override { f.field("cellIndex", cellIndex); }
  void awake() override;
};

// The cell node named `cell`, or null.
Node* findCell(Scene& scene, int cell);

// ---- [SECTION] GotiScript --------------------------------------------------------

class GotiScript : public Component {
  ZV_COMPONENT(GotiScript)
 public:
  // Board regions of getGotiPosition.
  static constexpr int LEFT = 1, RIGHT = 2, TOP = 3, BOTTOM = 4, CENTER = 5;
  static constexpr int INITIATE = kInitiate, LIMIT = kLimit;

  int index = 0;         // token number within its seat, 1-4
  std::string playerID;  // owner's player id
  Color myColor;         // seat colour; also tints the child "Icon"
  int initialPosition = 0, homeEntryPoint = 0, winingPoint = 0;
  int currentPosition = INITIATE;
  int CellNumber = -1;         // cell the token stands on, -1 in the yard
  bool isLock = true;          // not opened yet
  bool isMoving = false;       // a walk is running
  bool isWin = false;          // reached home
  bool Enable = false;         // highlighted, accepts taps
  TurnValues TurnValue;        // die values this token may use
  Vec3 InitialPositionVector;  // yard spot (world), captured when first active
  Node* animator = nullptr;    // child "Animation": the highlight

  void fields(Fields& f) override;
  void awake() override;
  void onTap() override { TapGotiAction(); }
  bool takesTaps() const override { return true; }

  // Binds the token to a player and seat; an unknown tag keeps the path numbers.
  void setPlayer(const std::string& id, const std::string& tag, Color c);
  // Walks to a position (0-56), or returns to the yard (-1). In the practice
  // match a walk request for a token that is walking is dropped (the loop
  // never asks for one); online the server's moves are walked one after the
  // other, so a move that arrives during a walk follows it.
  void moveGoti(int target);
  // Takes the values and highlights the token.
  void readyGoti(const TurnValues& values);
  // Whether the token can use any of the values; if so takes them and highlights.
  bool moveValidation(const TurnValues& values);
  void gotiWin();
  void showAnimation();
  void onStopSelection();
  // A tap: a highlighted token picks a value (or asks for a choice).
  void TapGotiAction();
  // Board region of a node's position: LEFT, RIGHT, TOP, BOTTOM or CENTER.
  int getGotiPosition(const Node& n) const;

  SeatPath path() const { return {initialPosition, homeEntryPoint, winingPoint}; }

 private:
  Routine walk(int target);
  void gotiAction();
  void checkSafe();
  bool practice() const;
  static constexpr std::size_t kMaxQueuedWalks = 8;
  RoutineId walkId_ = 0;
  std::deque<int> queued_;  // online moves waiting for the running walk
};

// Region of a world position, from the reference cells "72", "60", "53", "65".
int boardRegion(Scene& scene, Vec3 world);

// ---- [SECTION] NumberSelectionPanel ----------------------------------------------

class NumberSelectionPanel : public Component {
  ZV_COMPONENT(NumberSelectionPanel)
 public:
  Node* Panel = nullptr;      // inner container, shifted sideways near the edges
  std::vector<Node*> Button;  // value buttons, each with a child text label
  std::string playerID;       // pending choice
  int goti = 0;

  void fields(Fields& f) override;
  void awake() override;
  void onShowSelection(const std::string& id, const TurnValues& values, Color c, Vec3 pos,
                       int index);
  // The value button number k (0-based) was pressed: reports the value and
  // closes. A closed panel ignores presses.
  void numberSelection(int k);
  // Hides the buttons and moves the panel behind its siblings. The panel
  // closes whenever its choice is settled (StopSelection follows every
  // handled choice) or the turn moves on (TurnChange).
  void close();
  bool isOpen() const { return open_; }
  // Index of the first shown value button, or -1.
  int firstShownButton() const;

 private:
  void hideButtons();
  void onTurnChange(const std::string& id);
  bool open_ = false;
};

}  // namespace zv::ludo
