#pragma once
// Teen Patti card codes as the room messages carry them and as the table's
// card pictures are named, shared by the rules, the table and the art.
//
// A card code is 0-51: rank = code % 13 (0 the two ... 8 the ten, 9 jack,
// 10 queen, 11 king, 12 ace), suit = code / 13 (0 spades, 1 hearts,
// 2 diamonds, 3 clubs). -1 is no card. Card code N is the picture
// "Images_Teenpatti/cards/N"; the back is "cradFold_s" and the joker face
// "-5" in the same folder, spelled so.
namespace zv::wire::teenpatti {

inline constexpr int kNoCard = -1;
inline constexpr int kDeckSize = 52;
inline constexpr int kRanks = 13;
inline constexpr int kSuits = 4;

constexpr bool isCard(int code) {
  return code >= 0 && code < kDeckSize;
}
constexpr int rankOf(int code) {
  return code % kRanks;
}
constexpr int suitOf(int code) {
  return code / kRanks;
}
constexpr int cardOf(int rank, int suit) {
  return suit * kRanks + rank;
}

// The folder of the card pictures; the back's and the joker's names, bare
// and in that folder.
inline constexpr const char* kCardPictures = "Images_Teenpatti/cards/";
inline constexpr const char* kCardBackName = "cradFold_s";
inline constexpr const char* kJokerName = "-5";
inline constexpr const char* kCardBack = "Images_Teenpatti/cards/cradFold_s";
inline constexpr const char* kJokerFace = "Images_Teenpatti/cards/-5";

}  // namespace zv::wire::teenpatti
