// Initialisation files in GBK.
#include "host/text.h"
#include "host/ini.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/value.h"

namespace host {

namespace {

// Looks up and changes values in sectioned key=value files, reading the whole file again on each
// call and keeping nothing in between. readFile turns the bytes into UTF-8 lines and notes the
// encoding and line ends; sectionName and keyLine then tell what a line is. ProfileInt builds on
// ProfileString, while SetProfileString changes the lines in memory, encodes them as noted and
// replaces the file through a temporary one.
const std::string kBom = "\xEF\xBB\xBF";



// The two flags carry the file's form from reading to writing, so that SetProfileString can keep
// it.
struct IniFile {
    std::vector<std::string> lines;  // UTF-8, without line ends
    bool crlf = false;
    bool utf8 = false;
};

bool readFile(const std::string& path, IniFile& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string raw = ss.str();
    // The mark is cut off, as it would otherwise hide a section header on the first line.
    if (raw.compare(0, kBom.size(), kBom) == 0) {
        out.utf8 = true;
        raw = raw.substr(kBom.size());
    } else {
        raw = gbkToUtf8(raw);
    }
    // One such pair anywhere sets the flag for the whole file, so mixed line ends become uniform
    // at the next write.
    out.crlf = raw.find("\r\n") != std::string::npos;
    std::size_t pos = 0;
    while (pos <= raw.size()) {
        std::size_t nl = raw.find('\n', pos);
        std::string line = raw.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (nl == std::string::npos) {
            // Text after the last newline counts as a line only when there is some. Otherwise each
            // write would add an empty line at the end.
            if (!line.empty()) out.lines.push_back(line);
            break;
        }
        out.lines.push_back(line);
        pos = nl + 1;
    }
    return true;
}

// "[name]" -> name (lower case); "" when the line is no section header.
bool sectionName(const std::string& line, std::string& name) {
    // Whatever follows the closing bracket is ignored, so "[ Main ] x" gives "main".
    std::string t = text::trimSpace(line);
    if (t.size() < 2 || t.front() != '[') return false;
    auto close = t.find(']');
    if (close == std::string::npos) return false;
    name = text::lowerAscii(text::trimSpace(t.substr(1, close - 1)));
    return true;
}

// Divides at the first '=', so "a=b=c" has the key "a" and the value "b=c". Comments and lines
// without '=' answer false.
bool keyLine(const std::string& line, std::string& key, std::string& value) {
    std::string t = text::trimSpace(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') return false;
    auto eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = text::lowerAscii(text::trimSpace(t.substr(0, eq)));
    value = text::trimSpace(t.substr(eq + 1));
    return true;
}

}  // namespace

std::string ProfileString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& def) {
    IniFile ini;
    if (!readFile(file, ini)) return def;
    std::string want = text::lowerAscii(text::trimSpace(section)), wantKey = text::lowerAscii(text::trimSpace(key)), current;
    bool inSection = false;
    for (auto& line : ini.lines) {
        std::string name, k, v;
        if (sectionName(line, name)) {
            // Set anew at each header, so a section that appears twice is searched in both places,
            // and the first matching key wins. A key with nothing after '=' answers the empty
            // text, not def.
            inSection = name == want;
        } else if (inSection && keyLine(line, k, v) && k == wantKey) {
            return v;
        }
    }
    return def;
}

int ProfileInt(const std::string& file, const std::string& section, const std::string& key, int def) {
    std::string v = ProfileString(file, section, key, "\x01");
    if (v == "\x01") return def;
    try {
        std::size_t used = 0;
        long n = std::stol(v, &used);
        // stol stops at the first character that is no digit, so "12abc" would pass as 12 without
        // this test. Empty text, words and numbers too large for a long throw and also end in def.
        if (used != v.size()) return def;
        return static_cast<int>(n);
    } catch (...) {
        return def;
    }
}

int SetProfileString(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value) {
    IniFile ini;
    // A file that cannot be opened is treated as empty, and the steps below then create it with
    // this section and key.
    bool existed = readFile(file, ini);
    if (!existed) ini.crlf = true;  // the format of the operators' workstations
    std::string want = text::lowerAscii(text::trimSpace(section)), wantKey = text::lowerAscii(text::trimSpace(key));
    std::string newLine = text::trimSpace(key) + "=" + value;
    bool inSection = false, found = false, done = false;
    std::size_t sectionEnd = 0;  // line index after the last line of the section
    for (std::size_t i = 0; i < ini.lines.size() && !done; ++i) {
        std::string name, k, v;
        if (sectionName(ini.lines[i], name)) {
            // The next header ends the search, so only the first section of that name is changed.
            if (inSection) break;
            inSection = name == want;
            if (inSection) {
                found = true;
                sectionEnd = i + 1;
            }
        } else if (inSection) {
            if (keyLine(ini.lines[i], k, v) && k == wantKey) {
                ini.lines[i] = newLine;
                done = true;
            } else if (!text::trimSpace(ini.lines[i]).empty()) {
                // Blank lines do not move the mark. With "[a]", "x=1", a blank line and "[b]" it
                // stays at 2, so a new key goes in before the blank line and not against the next
                // header.
                sectionEnd = i + 1;
            }
        }
    }
    if (!done) {
        if (found) {
            ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), newLine);
        } else {
            // Keeps one blank line between the existing text and a new section.
            if (!ini.lines.empty() && !text::trimSpace(ini.lines.back()).empty()) ini.lines.push_back("");
            ini.lines.push_back("[" + text::trimSpace(section) + "]");
            ini.lines.push_back(newLine);
        }
    }
    std::string text;
    for (auto& l : ini.lines) text += l + (ini.crlf ? "\r\n" : "\n");
    // A file read with a byte-order mark gets it back and stays UTF-8; others are written in GBK.
    std::string bytes = ini.utf8 ? kBom + text : utf8ToGbk(text);
    // The new content goes to a neighbouring file first, so a failed write leaves the old one as
    // it was. The inner block closes the stream before the rename.
    std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return -1;
        out << bytes;
        if (!out.flush()) {
            out.close();
            std::remove(tmp.c_str());
            return -1;
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return -1;
    }
    return 1;
}

}  // namespace host
