// Initialisation files ("name.ini"): sections of key=value lines, stored
// in GBK. Section and key names compare case-insensitively; values are
// trimmed. Lines starting with ';' or '#' are comments. A file that starts
// with a UTF-8 byte-order mark is read as UTF-8.
#pragma once

#include <string>

namespace host {

// The value of key in section, or def when the file, the section or the
// key does not exist.
std::string ProfileString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& def);
// The value as a whole number; def when missing or not a whole number.
int ProfileInt(const std::string& file, const std::string& section, const std::string& key, int def);
// Writes key=value into section (adding the section or key when missing,
// keeping every other line), in GBK. Answers 1, -1 when the file cannot
// be written.
int SetProfileString(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value);

}  // namespace host
