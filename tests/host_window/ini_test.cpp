// Initialisation files in GBK.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/ini.h"
#include "host/value.h"

using namespace host;

namespace {

// The name is appended as it is, so TempDir() has to end with a path separator.
std::string tempPath(const char* name) { return ::testing::TempDir() + name; }

// Binary mode keeps "\r\n" and the GBK bytes unchanged. The temporary stream closes at the end of
// the statement, so the file is complete when the caller goes on.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(IniFile, ReadsGbkWithCaseInsensitiveNames) {
    std::string path = tempPath("backoffice_test.ini");
    writeBytes(path, utf8ToGbk("; 设置\r\n[App_Env]\r\n item_same = 0 \r\ndecimal_point=四舍五入\r\n"
                               "count=12\r\nbad=12x\r\n[other]\r\nitem_same=9\r\n"));
    // Blanks around the name and the value are dropped: " item_same = 0 " reads as "0".
    EXPECT_EQ(ProfileString(path, "app_env", "ITEM_SAME", "1"), "0");
    EXPECT_EQ(ProfileString(path, "APP_ENV", "decimal_point", "不处理"), "四舍五入");
    EXPECT_EQ(ProfileString(path, "app_env", "belmora_salebyplu", ""), "");
    EXPECT_EQ(ProfileString(path, "missing", "item_same", "1"), "1");
    // A missing file, like a missing section or key, gives the default.
    EXPECT_EQ(ProfileString(path + ".none", "app_env", "item_same", "1"), "1");
    EXPECT_EQ(ProfileInt(path, "app_env", "count", 0), 12);
    // "12x" isn't read as 12: a value that is not wholly a number gives the default.
    EXPECT_EQ(ProfileInt(path, "app_env", "bad", -5), -5);
    EXPECT_EQ(ProfileInt(path, "app_env", "none", 7), 7);
    std::remove(path.c_str());
}

TEST(IniFile, SetProfileStringWritesGbkAndKeepsOtherLines) {
    std::string path = tempPath("backoffice_set.ini");
    writeBytes(path, utf8ToGbk("[app_env]\r\n; 注释\r\nitem_same=1\r\n\r\n[db]\r\nserver=本地\r\n"));
    EXPECT_EQ(SetProfileString(path, "APP_ENV", "item_same", "0"), 1);
    // A new key goes after the last entry of its section, ahead of the blank line before [db].
    EXPECT_EQ(SetProfileString(path, "app_env", "decimal_point", "不处理"), 1);
    // An unknown section is appended at the end after a blank line.
    EXPECT_EQ(SetProfileString(path, "新节", "键", "值"), 1);
    std::string bytes = readBytes(path);
    EXPECT_EQ(bytes.find("不处理"), std::string::npos);  // not UTF-8 on disk
    EXPECT_EQ(gbkToUtf8(bytes),
              "[app_env]\r\n; 注释\r\nitem_same=0\r\ndecimal_point=不处理\r\n\r\n[db]\r\nserver=本地\r\n"
              "\r\n[新节]\r\n键=值\r\n");
    EXPECT_EQ(ProfileString(path, "新节", "键", ""), "值");
    // The directory doesn't exist, so the file can't be written and the answer is -1.
    EXPECT_EQ(SetProfileString("/nonexistent-dir/x.ini", "a", "b", "c"), -1);
    std::remove(path.c_str());
}
