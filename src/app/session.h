#pragma once
// The Teen Patti session record and the shell's small services: toast, share,
// the in-scene popup and first-letter upper-casing.
#include <cstdint>
#include <string>

namespace zv {
class Engine;
class Node;
}  // namespace zv

namespace zv::app {

// Process-wide session state; fields keep these initial values until a screen
// assigns them, and a restart returns them to these values.
struct GameControllerTeenPatti {
  static inline std::string GameType = "";         // "PUBLIC" or "PRIVATE"
  static inline std::string PrivateGameType = "";  // "CREATE_PRIVATE_TABLE", "JOIN_PRIVATE_TABLE"
  static inline bool isChallenge = false;
  static inline bool variation = false;
  static inline std::int32_t BootAmount = 0;
  static inline std::int32_t MaxBetAmt = 0;
  static inline std::int32_t PortLimit = 0;
  static inline std::int32_t BetAmount = 0;
  static inline std::int32_t TipAmt = 10;
  static inline float countTimer = 20;
  static inline bool isGuest = false;
  static inline bool isSoundOn = true;
  static inline std::string TeenPatti_message = "";

  // Returns every field to its initial value (a fresh process; used by tests).
  static void resetForTest();

  // Short toast through the device services (the headless host records it).
  static void showToast(Engine& e, const std::string& text);
  // Share sheet with the message; off the device this writes it to the log.
  static void shareText(Engine& e, const std::string& message);
  // "" for an empty text; otherwise the first character upper-cased.
  static std::string UppercaseFirst(const std::string& text);
};

struct GameConstantData {
  static void showToast(Engine& e, const std::string& text);
  // In-scene popup on parent (see PopUpScript); reuses an existing popup.
  static void showToast(Engine& e, Node& parent, const std::string& text);
  static void shareText(Engine& e, const std::string& message);
};

}  // namespace zv::app
