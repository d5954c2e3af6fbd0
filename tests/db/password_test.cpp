/*
 * Checks that a hash from hashPassword verifies with its own password and not with a near miss or
 * an empty one, and that verifyPassword answers false for altered or malformed stored text.
 */
#include <gtest/gtest.h>

#include "db/password.h"

TEST(Password, HashRoundTrip) {
    std::string h = db::hashPassword("秘密 pass'1");
    EXPECT_EQ(h.rfind("pbkdf2$", 0), 0u);
    EXPECT_EQ(h.find("秘密"), std::string::npos);
    EXPECT_TRUE(db::verifyPassword("秘密 pass'1", h));
    EXPECT_FALSE(db::verifyPassword("秘密 pass'2", h));
    EXPECT_FALSE(db::verifyPassword("", h));
    // A fresh salt every time.
    std::string again = db::hashPassword("秘密 pass'1");
    EXPECT_NE(h, again);
    EXPECT_TRUE(db::verifyPassword("秘密 pass'1", again));
}

TEST(Password, RejectsTamperedOrForeignText) {
    std::string h = db::hashPassword("abc");
    std::string tampered = h;
    // The replacement differs from the old character in every case: '0' becomes '1', anything else
    // becomes '0'.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    EXPECT_FALSE(db::verifyPassword("abc", tampered));
    for (const char* bad : {"", "abc", "pbkdf2$", "pbkdf2$0$00$00", "pbkdf2$99999999999$00$00", "pbkdf2$10$zz$00",
                            "md5$1$00$00", "pbkdf2$10$0011$"}) {
        EXPECT_FALSE(db::verifyPassword("abc", bad)) << bad;
    }
}
