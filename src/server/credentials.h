#pragma once
// Password hashing and session tokens for the reference backends.
//
// Passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes in the form
// "pbkdf2-sha256$ITERATIONS$SALT_HEX$HASH_HEX", so the iteration count travels
// with each hash and can be raised later without breaking stored accounts.
// Session tokens are random; the database keeps only their SHA-256 digest, so a
// copy of the database does not hand out live sessions.
#include <cstdint>
#include <string>
#include <string_view>

namespace zv::server {

// Production strength; tests pass a small count through the server options.
inline constexpr std::uint32_t kDefaultPbkdf2Iterations = 600000;

// Salted hash of password with a fresh random salt.
std::string hashPassword(std::string_view password, std::uint32_t iterations);
// True when password matches a hash made by hashPassword (constant-time compare).
bool verifyPassword(std::string_view password, std::string_view stored);

// A new session token: 32 random bytes as 64 lower-case hex digits.
std::string newSessionToken();
// SHA-256 of text as lower-case hex; what the database keeps for a token.
std::string sha256Hex(std::string_view text);
// Constant-time equality of two strings of possibly different length.
bool constantTimeEqual(std::string_view a, std::string_view b);
// Random code of upper-case letters and digits (referral codes).
std::string randomCode(std::size_t length);

}  // namespace zv::server
