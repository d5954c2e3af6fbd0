/*
 * Turns a password into one text that carries its own iteration count, salt and hash, and checks a
 * password against such a text. Both directions share one key derivation. The check takes the
 * count, salt and hash length from the stored text, so hashes made with another iteration count
 * still verify after the constant changes.
 */
#include "db/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace db {

namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string hex(const unsigned char* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

bool unhex(std::string_view s, std::vector<unsigned char>& out) {
    // The loop reads two digits per step, so an odd length would index past the end.
    if (s.size() % 2) return false;
    auto v = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int a = v(s[i]), b = v(s[i + 1]);
        // Bytes decoded before the bad digit stay in the output, so callers must drop it on false.
        if (a < 0 || b < 0) return false;
        out.push_back(static_cast<unsigned char>(a * 16 + b));
    }
    return true;
}

bool derive(std::string_view pw, const unsigned char* salt, std::size_t saltLen, int iterations, unsigned char* out,
            std::size_t outLen) {
    return PKCS5_PBKDF2_HMAC(pw.data(), static_cast<int>(pw.size()), salt, static_cast<int>(saltLen), iterations,
                             EVP_sha256(), static_cast<int>(outLen), out) == 1;
}

}  // namespace

std::string hashPassword(std::string_view password) {
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, sizeof salt) != 1) throw std::runtime_error("no random bytes for the password salt");
    unsigned char h[kHashBytes];
    if (!derive(password, salt, sizeof salt, kPasswordIterations, h, sizeof h))
        throw std::runtime_error("password hashing failed");
    return "pbkdf2$" + std::to_string(kPasswordIterations) + "$" + hex(salt, sizeof salt) + "$" + hex(h, sizeof h);
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the last character so that the end of the text closes the last part:
    // "a$b" gives two parts, "a$" gives "a" and an empty one.
    for (std::size_t i = 0; i <= stored.size(); ++i) {
        if (i == stored.size() || stored[i] == '$') {
            parts.push_back(stored.substr(start, i - start));
            start = i + 1;
        }
    }
    // At most 8 digits keeps the count at 99999999 or below, so the sum cannot overflow a long
    // before the range check.
    if (parts.size() != 4 || parts[0] != "pbkdf2" || parts[1].empty() || parts[1].size() > 8) return false;
    long iterations = 0;
    for (char c : parts[1]) {
        if (c < '0' || c > '9') return false;
        iterations = iterations * 10 + (c - '0');
    }
    if (iterations < 1 || iterations > 10'000'000) return false;
    std::vector<unsigned char> salt, want;
    // An empty hash must be refused: comparing zero bytes reports equality, and every password
    // would match.
    if (!unhex(parts[2], salt) || !unhex(parts[3], want) || salt.empty() || want.empty() || want.size() > 64)
        return false;
    std::vector<unsigned char> got(want.size());
    if (!derive(password, salt.data(), salt.size(), static_cast<int>(iterations), got.data(), got.size()))
        return false;
    return CRYPTO_memcmp(got.data(), want.data(), want.size()) == 0;
}

}  // namespace db
