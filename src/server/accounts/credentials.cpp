/*
 * Makes and checks the stored form of passwords, and produces the random tokens, codes and digests
 * used around them. The prefix of a stored string decides its path: Argon2id text goes to
 * libsodium, anything else to the PBKDF2 parser. A malformed stored hash therefore counts as a
 * mismatch and does not raise an error, while failing randomness or hashing throws. A caller
 * verifies first and then asks needsRehash, because replacing a hash takes the plain password.
 */
#include "server/accounts/credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sodium.h>

#include <charconv>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace zv::server {
namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr std::string_view kScheme = "pbkdf2-sha256";

std::string toHex(const unsigned char* data, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[data[i] >> 4];
    out[2 * i + 1] = digits[data[i] & 0xf];
  }
  return out;
}

// Decodes two digits at a time. The end pointer check catches a pair such as "1g", where
// from_chars succeeds after one digit. Empty input succeeds with an empty out, so a caller that
// needs bytes must check for that.
bool fromHex(std::string_view hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2 != 0) return false;
  out.resize(hex.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned v = 0;
    auto r = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, v, 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + 2 * i + 2) return false;
    out[i] = static_cast<unsigned char>(v);
  }
  return true;
}

void randomBytes(unsigned char* out, std::size_t n) {
  if (RAND_bytes(out, static_cast<int>(n)) != 1) throw std::runtime_error("RAND_bytes failed");
}

bool pbkdf2(std::string_view password, const unsigned char* salt, std::size_t saltLen,
            std::uint32_t iterations, unsigned char* out, std::size_t outLen) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                           static_cast<int>(saltLen), static_cast<int>(iterations), EVP_sha256(),
                           static_cast<int>(outLen), out) == 1;
}

constexpr std::string_view kArgon2idPrefix = "$argon2id$";

void initSodium() {
  static std::once_flag once;
  // If the initialiser throws, call_once leaves the flag unset and the next call tries again.
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  });
}

bool verifyPbkdf2(std::string_view password, std::string_view stored) {
  // Split "scheme$iterations$salt$hash".
  std::string_view parts[4];
  // Three cuts make four parts: "pbkdf2-sha256$1000$ab$cd" leaves "cd" in stored. A further "$"
  // would stay in the last part and fail as hex.
  for (int i = 0; i < 3; ++i) {
    auto pos = stored.find('$');
    if (pos == std::string_view::npos) return false;
    parts[i] = stored.substr(0, pos);
    stored.remove_prefix(pos + 1);
  }
  parts[3] = stored;
  if (parts[0] != kScheme) return false;
  std::uint32_t iterations = 0;
  auto r = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  if (r.ec != std::errc() || r.ptr != parts[1].data() + parts[1].size() || iterations == 0)
    return false;
  std::vector<unsigned char> salt, expected;
  // An empty expected hash must be refused: comparing zero bytes reports equality, so every
  // password would match.
  if (!fromHex(parts[2], salt) || !fromHex(parts[3], expected) || expected.empty()) return false;
  // The derived length follows the stored hash, which keeps both buffers the same size for the
  // comparison.
  std::vector<unsigned char> actual(expected.size());
  if (!pbkdf2(password, salt.data(), salt.size(), iterations, actual.data(), actual.size()))
    return false;
  return CRYPTO_memcmp(actual.data(), expected.data(), actual.size()) == 0;
}

}  // namespace

std::string hashPassword(std::string_view password, const HashCost& cost) {
  initSodium();
  char out[crypto_pwhash_STRBYTES];
  // libsodium takes the memory limit in bytes: the default 19 * 1024 KiB becomes 19922944. It
  // draws the salt itself and writes a NUL-terminated string into out.
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.ops, cost.memoryKiB * 1024,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("Argon2id hashing failed (out of memory or bad cost)");
  return out;
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  if (stored.substr(0, kArgon2idPrefix.size()) == kArgon2idPrefix) {
    initSodium();
    // The library wants a NUL-terminated string of bounded length.
    if (stored.size() >= crypto_pwhash_STRBYTES) return false;
    std::string text(stored);
    return crypto_pwhash_str_verify(text.c_str(), password.data(), password.size()) == 0;
  }
  return verifyPbkdf2(password, stored);
}

bool needsRehash(std::string_view stored, const HashCost& cost) {
  if (stored.substr(0, kArgon2idPrefix.size()) != kArgon2idPrefix ||
      stored.size() >= crypto_pwhash_STRBYTES)
    return true;
  initSodium();
  std::string text(stored);
  // Nonzero covers both a different cost and text the library cannot parse, so either leads to a
  // new hash.
  return crypto_pwhash_str_needs_rehash(text.c_str(), cost.ops, cost.memoryKiB * 1024) != 0;
}

std::string hashPasswordPbkdf2(std::string_view password, std::uint32_t iterations) {
  // verifyPbkdf2 rejects a count of zero, so a hash stored with it could never match.
  if (iterations == 0) iterations = 1;
  unsigned char salt[kSaltBytes];
  unsigned char hash[kHashBytes];
  randomBytes(salt, sizeof salt);
  if (!pbkdf2(password, salt, sizeof salt, iterations, hash, sizeof hash))
    throw std::runtime_error("PBKDF2 failed");
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + toHex(salt, sizeof salt) +
         "$" + toHex(hash, sizeof hash);
}

std::string newSessionToken() {
  unsigned char bytes[32];
  randomBytes(bytes, sizeof bytes);
  return toHex(bytes, sizeof bytes);
}

std::string sha256Hex(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return toHex(digest, sizeof digest);
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp needs equal lengths. The early return reveals only a length difference, and
  // sha256Hex digests are always 64 characters.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomCode(std::size_t length) {
  static constexpr std::string_view alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::vector<unsigned char> bytes(length);
  randomBytes(bytes.data(), bytes.size());
  std::string out;
  out.reserve(length);
  // The alphabet has 32 characters, a divisor of 256, so the remainder favours none of them: byte
  // 200 gives index 8, "J". An alphabet of another size could skew the codes.
  for (unsigned char b : bytes) out += alphabet[b % alphabet.size()];
  return out;
}

}  // namespace zv::server
