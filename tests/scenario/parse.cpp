// Reading scenario files.
#include <cctype>
#include <fstream>
#include <sstream>

#include "host/text.h"
#include "tests/scenario/scenario.h"

namespace scenario {

namespace {



// Splits at blanks; "double quotes" keep blanks, with \" \\ \n \t escapes.
bool tokenize(const std::string& s, std::vector<std::string>& out, std::vector<bool>& quoted, std::string& error) {
    // A quote opens a quoted token only at the start of a token: a"b c" gives the two tokens a"b
    // and c". out and quoted grow together, so quoted[k] tells whether out[k] stood in quotes; ""
    // gives an empty token, where blanks alone give none. When the closing quote is missing, the
    // tokens before it are already in out.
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
                // The character after a backslash is taken whatever it is, so \" does not close
                // the token, and an escape without a meaning, such as \x, gives x. A backslash
                // that is the last character of s has nothing after it and is kept as text.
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

// Cells are cut at each bar and trimmed. The outer bars are optional: "| a | b |" and "a | b" both
// give a and b. One bar at most goes from each end, so an empty last cell needs the outer bar: "a
// | |" gives a and an empty cell, "a |" just a. The result has at least one cell, and a cell
// cannot contain a bar.
std::vector<std::string> splitRow(const std::string& line) {
    std::string t = host::text::trimSpace(line);
    if (!t.empty() && t.front() == '|') t.erase(0, 1);
    if (!t.empty() && t.back() == '|') t.pop_back();
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = t.find('|', start);
        cells.push_back(host::text::trimSpace(t.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return cells;
}

}  // namespace

namespace {

// Blank lines are kept, because a line's index plus one is its number in the error messages and a
// blank line ends the rows of a query. A line break at the very end adds no empty line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Binary mode leaves the line ends as they are; splitLines takes off the \r. out changes only on
// success, and an empty file counts as read.
bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// The slash is kept so that a file name can be put right behind it: "a/b.txt" gives "a/". A bare
// name gives an empty folder, which leaves the included path as written.
std::string folderOf(const std::string& file) {
    auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Reads the lines of a file (the scenario or one it includes) into a list
// of steps; blocks (dialog, case, table) nest inside it and end with `end`.
class Parser {
public:
    Parser(Scenario& out, std::vector<std::string>& errors) : out_(out), errors_(errors) {}

    // Runs once for the scenario and again, through include, for each included file, with frames
    // and sawStep of its own but the same out_ and sawCase_. Errors are collected and reading goes
    // on, so one pass can report several. target takes the steps of the file's outermost level:
    // the scenario's list, or that of the block the include stands in.
    void lines(const std::vector<std::string>& lines, const std::string& file, std::vector<Step>& target,
               bool mainFile) {
        struct Frame {
            std::vector<Step>* steps;
            Step* owner;       // the block's own step (nullptr: the file)
            int line;
            bool tableRows;    // past the "----" of a table
        };
        // The first frame stands for the file itself and stays to the end; each open block adds
        // one, and new steps go to the list of the last.
        std::vector<Frame> frames{{&target, nullptr, 0, false}};
        bool sawStep = false;
        auto err = [&](int line, const std::string& m) { errors_.push_back(file + ":" + std::to_string(line) + ": " + m); };

        for (std::size_t n = 0; n < lines.size(); ++n) {
            int lineNo = static_cast<int>(n) + 1;
            std::string line = host::text::trimSpace(lines[n]);
            // This test comes before the one for table rows, so a row that starts with # is
            // skipped as well; "| #1 | x |" starts with a bar and is kept.
            if (line.empty() || line[0] == '#') continue;
            // The reference is void once frames grows or shrinks, so the branches that push or pop
            // go straight on to the next line.
            Frame& top = frames.back();

            // The rows of a table, one a line, up to its end.
            if (top.owner && top.owner->verb == "table") {
                // Up to the "----" the lines of a table fall through and are read as steps of its
                // body. After it each line but end is a row, even one that starts with the name of
                // a step.
                if (!top.tableRows && line == "----") {
                    top.tableRows = true;
                    continue;
                }
                if (top.tableRows && host::text::lowerAscii(line) != "end") {
                    top.owner->rows.push_back(splitRow(line));
                    if (top.owner->rows.back().size() != top.owner->args.size())
                        err(lineNo, "this row has " + std::to_string(top.owner->rows.back().size()) + " cells, the table " +
                                        std::to_string(top.owner->args.size()) + " columns");
                    continue;
                }
            }

            // Header lines.
            std::string low = host::text::lowerAscii(line);
            if (low.rfind("backends:", 0) == 0 || low.rfind("frame:", 0) == 0) {
                if (!mainFile) err(lineNo, "an included file has no header lines");
                if (sawStep) err(lineNo, "header lines come before the first step");
                std::vector<std::string> toks;
                std::vector<bool> q;
                std::string e;
                tokenize(line.substr(line.find(':') + 1), toks, q, e);
                // Only the two prefixes get here, so the first letter tells them apart. The names
                // replace the list the scenario had: "backends: SQLite pg" gives sqlite and
                // postgresql.
                if (low[0] == 'b') {
                    out_.backends.clear();
                    for (auto& t : toks) {
                        std::string b = host::text::lowerAscii(t);
                        if (b == "pg" || b == "postgres") b = "postgresql";
                        if (b != "sqlite" && b != "postgresql") err(lineNo, "unknown backend \"" + t + "\"");
                        out_.backends.push_back(b);
                    }
                    if (out_.backends.empty()) err(lineNo, "backends: names no backend");
                } else {
                    out_.frame = toks.empty() ? std::string() : toks[0];
                }
                continue;
            }
            sawStep = true;

            Step s;
            s.file = file;
            s.line = lineNo;
            // The verb ends at a blank or a colon, and the colon stays in the text: "sql: select
            // 1" gives the verb sql and the text ": select 1".
            std::size_t vend = 0;
            while (vend < line.size() && !std::isspace(static_cast<unsigned char>(line[vend])) && line[vend] != ':') ++vend;
            s.verb = host::text::lowerAscii(line.substr(0, vend));
            s.text = host::text::trimSpace(line.substr(vend));

            // sql and query keep their text whole, because tokenize would take the double quotes
            // out of a statement.
            if (s.verb == "sql") {
                // sql: TEXT | sql N: TEXT | sql error: TEXT
                auto colon = s.text.find(':');
                if (colon == std::string::npos) {
                    err(lineNo, "sql needs a ':' before its statement");
                    continue;
                }
                // The first colon splits, so later ones stay in the statement. "sql error: select
                // x" puts error into args; with nothing before the colon args stays empty.
                std::string mod = host::text::trimSpace(s.text.substr(0, colon));
                s.text = host::text::trimSpace(s.text.substr(colon + 1));
                if (!mod.empty()) s.args.push_back(host::text::lowerAscii(mod));
                if (s.text.empty()) err(lineNo, "sql without a statement");
            } else if (s.verb == "query") {
                if (s.text.empty()) err(lineNo, "query without a statement");
                // The expected rows follow a "----" line, up to a blank line.
                std::size_t m = n + 1;
                while (m < lines.size() && host::text::trimSpace(lines[m]).rfind("#", 0) == 0) ++m;
                // Comment lines before the "----" have been skipped, a blank line has not. On this
                // error n stays at the query, so the lines after it are read as steps of their
                // own.
                if (m >= lines.size() || host::text::trimSpace(lines[m]) != "----") {
                    err(lineNo, "query needs a \"----\" line and its expected rows");
                    continue;
                }
                // A blank line right after the "----" leaves rows empty, which is no error here.
                for (++m; m < lines.size() && !host::text::trimSpace(lines[m]).empty(); ++m) {
                    if (host::text::trimSpace(lines[m])[0] == '#') continue;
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

            if (s.verb == "include") {
                if (s.args.size() != 1) {
                    err(lineNo, "usage: include FILE");
                    continue;
                }
                // No step is kept for the include itself: the steps of the file take its place in
                // the list of the open block.
                include(folderOf(file) + s.args[0], *top.steps, lineNo, file, mainFile && frames.size() == 1);
                continue;
            }
            if (s.verb == "dialog" || s.verb == "case" || s.verb == "table") {
                if (s.verb == "dialog" && s.args.empty()) err(lineNo, "dialog needs a window class (or *)");
                if (s.verb == "case" && s.args.empty()) err(lineNo, "case needs a name");
                if (s.verb == "table" && s.args.empty()) err(lineNo, "table needs the names of its columns");
                // The first frame of an included file has no owner even when the include stands in
                // a block, so the list is compared too: a case is accepted in a file included at
                // the top, but not in one included from a dialog.
                if (s.verb == "case" && (top.owner || !isMain(*top.steps)))
                    err(lineNo, "a case stands at the top of the scenario, not inside a block");
                if (s.verb == "table")
                    for (auto& f : frames)
                        if (f.owner && f.owner->verb == "table") err(lineNo, "a table inside a table");
                if (s.verb != "dialog" && isMain(*top.steps)) sawCase_ = true;
                top.steps->push_back(std::move(s));
                // The pointers to the step and its body hold as long as the block is open, because
                // new steps then go into the body and nothing is added to the list around it
                // before end.
                Step* owner = &top.steps->back();
                frames.push_back({&owner->body, owner, lineNo, false});
                continue;
            }
            if (s.verb == "end") {
                // frames belongs to this call, so an included file cannot end a block of the file
                // that includes it.
                if (frames.size() == 1) {
                    err(lineNo, "end without a dialog, case or table");
                } else {
                    if (top.owner->verb == "table" && top.owner->rows.empty())
                        err(top.line, "the table has no rows (a \"----\" line, then one line per row)");
                    frames.pop_back();
                }
                continue;
            }
            if (sawCase_ && isMain(*top.steps))
                err(lineNo, "steps after the first case belong inside a case (the fixture comes first)");
            top.steps->push_back(std::move(s));
        }
        // Frame 0 is the file and needs no end. Each block left open is reported at the line that
        // opened it.
        for (std::size_t i = 1; i < frames.size(); ++i) err(frames[i].line, frames[i].owner->verb + " without end");
    }

private:
    // Compares addresses, not contents: many lists may look alike, but one is the scenario's own.
    bool isMain(const std::vector<Step>& steps) const { return &steps == &out_.steps; }

    void include(const std::string& path, std::vector<Step>& target, int lineNo, const std::string& from, bool main) {
        // stack_ holds the included files being read at this moment, so a file may be included
        // twice one after the other, while a chain back to one still open is cut here instead of
        // recursing without end.
        for (auto& p : stack_)
            if (p == path) {
                errors_.push_back(from + ":" + std::to_string(lineNo) + ": " + path + " includes itself");
                return;
            }
        std::string text;
        if (!readText(path, text)) {
            errors_.push_back(from + ":" + std::to_string(lineNo) + ": cannot read the included file " + path);
            return;
        }
        stack_.push_back(path);
        lines(splitLines(text), path, target, false);
        stack_.pop_back();
        (void)main;
    }

    Scenario& out_;
    std::vector<std::string>& errors_;
    std::vector<std::string> stack_;
    // A member and not a local of lines, because a case in a file included at the top also ends
    // the fixture for the file that includes it.
    bool sawCase_ = false;
};

}  // namespace

bool parse(const std::string& text, const std::string& file, Scenario& out, std::vector<std::string>& errors) {
    out = Scenario();
    out.file = file;
    // errors may already hold entries from earlier calls, so success means that none was added. On
    // failure out keeps the steps that could be read.
    std::size_t before = errors.size();
    Parser p(out, errors);
    p.lines(splitLines(text), file, out.steps, true);
    return errors.size() == before;
}

// The path is also the file's name in messages and gives the folder its includes start from. When
// the file cannot be read, out is left as it was.
bool parseFile(const std::string& path, Scenario& out, std::vector<std::string>& errors) {
    std::string text;
    if (!readText(path, text)) {
        errors.push_back(path + ": cannot read the file");
        return false;
    }
    return parse(text, path, out, errors);
}

}  // namespace scenario
