#pragma once
// Password hashing and session tokens for the reference backends.
//
// New and changed passwords are hashed with Argon2id (libsodium), stored in the
// standard encoded form "$argon2id$v=19$m=KIB,t=OPS,p=1$SALT$HASH", so the cost
// travels with each hash. Hashes of the earlier form
// "pbkdf2-sha256$ITERATIONS$SALT_HEX$HASH_HEX" still verify; needsRehash()
// says when a stored hash should be replaced after the next successful login.
// Session tokens are random; the database keeps only their SHA-256 digest, so a
// copy of the database does not hand out live sessions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv::server {

// Argon2id cost. The default is a widely recommended setting for interactive
// logins (19 MiB, two passes): memory-hard yet small enough that a pool of
// one hashing thread per core stays well inside a small server's memory.
// Tests pass the smallest cost the library allows.
struct HashCost {
  std::uint32_t ops = 2;
  std::size_t memoryKiB = 19 * 1024;
};
// The cheapest cost libsodium accepts; for tests only.
inline constexpr HashCost kTestHashCost{1, 8};

// Salted Argon2id hash of password with a fresh random salt.
std::string hashPassword(std::string_view password, const HashCost& cost);
// Salted PBKDF2-HMAC-SHA256 hash in the earlier stored form; kept so that
// stored accounts and tests of them can be made.
std::string hashPasswordPbkdf2(std::string_view password, std::uint32_t iterations);
// True when password matches a stored hash of either form (constant-time compare).
bool verifyPassword(std::string_view password, std::string_view stored);
// True when stored is not an Argon2id hash of exactly this cost.
bool needsRehash(std::string_view stored, const HashCost& cost);

// A new session token: 32 random bytes as 64 lower-case hex digits.
std::string newSessionToken();
// SHA-256 of text as lower-case hex; what the database keeps for a token.
std::string sha256Hex(std::string_view text);
// Constant-time equality of two strings of possibly different length.
bool constantTimeEqual(std::string_view a, std::string_view b);
// Random code of upper-case letters and digits (referral codes).
std::string randomCode(std::size_t length);

}  // namespace zv::server
