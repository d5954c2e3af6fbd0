// Reading scenario files.
#include <cctype>
#include <fstream>
#include <sstream>

#include "tests/scenario/scenario.h"

namespace scenario {

namespace {

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits at blanks; "double quotes" keep blanks, with \" \\ \n \t escapes.
bool tokenize(const std::string& s, std::vector<std::string>& out, std::vector<bool>& quoted, std::string& error) {
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size()) break;
        std::string tok;
        bool q = false;
        if (s[i] == '"') {
            q = true;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                char c = s[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < s.size()) {
                    char n = s[i++];
                    tok += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
                } else {
                    tok += c;
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        } else {
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) tok += s[i++];
        }
        out.push_back(tok);
        quoted.push_back(q);
    }
    return true;
}

std::vector<std::string> splitRow(const std::string& line) {
    std::string t = trim(line);
    if (!t.empty() && t.front() == '|') t.erase(0, 1);
    if (!t.empty() && t.back() == '|') t.pop_back();
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = t.find('|', start);
        cells.push_back(trim(t.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return cells;
}

}  // namespace

bool parse(const std::string& text, const std::string& file, Scenario& out, std::vector<std::string>& errors) {
    out = Scenario();
    out.file = file;
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
    }
    std::vector<std::vector<Step>*> blocks{&out.steps};
    std::vector<int> blockLines;
    bool sawStep = false;
    auto err = [&](int line, const std::string& m) { errors.push_back(file + ":" + std::to_string(line) + ": " + m); };

    for (std::size_t n = 0; n < lines.size(); ++n) {
        int lineNo = static_cast<int>(n) + 1;
        std::string line = trim(lines[n]);
        if (line.empty() || line[0] == '#') continue;

        // Header lines.
        std::string low = lower(line);
        if (low.rfind("backends:", 0) == 0 || low.rfind("frame:", 0) == 0) {
            if (sawStep) err(lineNo, "header lines come before the first step");
            std::vector<std::string> toks;
            std::vector<bool> q;
            std::string e;
            tokenize(line.substr(line.find(':') + 1), toks, q, e);
            if (low[0] == 'b') {
                out.backends.clear();
                for (auto& t : toks) {
                    std::string b = lower(t);
                    if (b == "pg" || b == "postgres") b = "postgresql";
                    if (b != "sqlite" && b != "postgresql") err(lineNo, "unknown backend \"" + t + "\"");
                    out.backends.push_back(b);
                }
                if (out.backends.empty()) err(lineNo, "backends: names no backend");
            } else {
                out.frame = toks.empty() ? std::string() : toks[0];
            }
            continue;
        }
        sawStep = true;

        Step s;
        s.file = file;
        s.line = lineNo;
        std::size_t vend = 0;
        while (vend < line.size() && !std::isspace(static_cast<unsigned char>(line[vend])) && line[vend] != ':') ++vend;
        s.verb = lower(line.substr(0, vend));
        s.text = trim(line.substr(vend));

        if (s.verb == "sql") {
            // sql: TEXT | sql N: TEXT | sql error: TEXT
            auto colon = s.text.find(':');
            if (colon == std::string::npos) {
                err(lineNo, "sql needs a ':' before its statement");
                continue;
            }
            std::string mod = trim(s.text.substr(0, colon));
            s.text = trim(s.text.substr(colon + 1));
            if (!mod.empty()) s.args.push_back(lower(mod));
            if (s.text.empty()) err(lineNo, "sql without a statement");
        } else if (s.verb == "query") {
            if (s.text.empty()) err(lineNo, "query without a statement");
            // The expected rows follow a "----" line, up to a blank line.
            std::size_t m = n + 1;
            while (m < lines.size() && trim(lines[m]).rfind("#", 0) == 0) ++m;
            if (m >= lines.size() || trim(lines[m]) != "----") {
                err(lineNo, "query needs a \"----\" line and its expected rows");
                continue;
            }
            for (++m; m < lines.size() && !trim(lines[m]).empty(); ++m) {
                if (trim(lines[m])[0] == '#') continue;
                s.rows.push_back(splitRow(lines[m]));
                if (s.rows.back().size() != s.rows.front().size())
                    err(static_cast<int>(m) + 1, "this row has " + std::to_string(s.rows.back().size()) +
                                                     " cells, the first " + std::to_string(s.rows.front().size()) +
                                                     " (a blank line ends the rows)");
            }
            n = m;  // the blank line (or the end)
        } else {
            std::string e;
            if (!tokenize(s.text, s.args, s.quoted, e)) {
                err(lineNo, e);
                continue;
            }
        }

        if (s.verb == "dialog") {
            if (s.args.empty()) err(lineNo, "dialog needs a window class (or *)");
            blocks.back()->push_back(std::move(s));
            blocks.push_back(&blocks.back()->back().body);
            blockLines.push_back(lineNo);
            continue;
        }
        if (s.verb == "end") {
            if (blocks.size() == 1) err(lineNo, "end without a dialog");
            else {
                blocks.pop_back();
                blockLines.pop_back();
            }
            continue;
        }
        blocks.back()->push_back(std::move(s));
    }
    for (int l : blockLines) err(l, "dialog without end");
    return errors.empty();
}

bool parseFile(const std::string& path, Scenario& out, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ": cannot read the file");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path, out, errors);
}

}  // namespace scenario
