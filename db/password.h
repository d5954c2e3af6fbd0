// Operator passwords, stored only as a salted hash:
//   "pbkdf2$<iterations>$<salt hex>$<hash hex>"  (PBKDF2-HMAC-SHA256,
//   16 random salt bytes, 32 hash bytes).
#pragma once

#include <string>
#include <string_view>

namespace db {

// A new hash with a fresh random salt; throws std::runtime_error when the
// system's random source fails.
std::string hashPassword(std::string_view password);
// True when `password` matches `stored` (compared in constant time); false
// for a wrong password and for a stored text that is not a hash of ours.
bool verifyPassword(std::string_view password, std::string_view stored);

inline constexpr int kPasswordIterations = 120000;

}  // namespace db
