// Extra conditions on a grid's select: where they go in the statement's
// text and how their values join the retrieval arguments.
#include <cctype>
#include <string_view>

#include "host/datawindow.h"
#include "host/griddef.h"
#include "host/text.h"

namespace host {

namespace {

// One pass over a statement's text: words, placeholders and parentheses
// outside literals ('...'), quoted names ("...", [...]) and comments.
struct SqlScan {
    // End is returned once nothing but blanks and comments is left, and again on further calls.
    // Other covers a whole literal or quoted name, or else one single character such as an
    // operator, a comma or a digit.
    enum Kind { End, Word, Placeholder, Open, Close, Other };
    std::string_view sql;
    size_t pos = 0;
    size_t start = 0;   // the token just read: [start, pos)
    bool afterDot = false;

    Kind next() {
        // Loops because blanks and comments can alternate; it leaves only at the first character
        // of a real token or at the end of the text.
        for (;;) {
            while (pos < sql.size() && std::isspace(static_cast<unsigned char>(sql[pos]))) ++pos;
            if (pos >= sql.size()) {
                start = pos;
                return End;
            }
            char c = sql[pos];
            if (c == '-' && pos + 1 < sql.size() && sql[pos + 1] == '-') {
                size_t e = sql.find('\n', pos);
                pos = e == std::string_view::npos ? sql.size() : e;
                continue;
            }
            if (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*') {
                size_t e = sql.find("*/", pos + 2);
                pos = e == std::string_view::npos ? sql.size() : e + 2;
                continue;
            }
            break;
        }
        start = pos;
        // In "t.order" the dot marks order as a column, so callers can tell it from the keyword.
        const bool dot = start > 0 && sql[start - 1] == '.';
        char c = sql[pos];
        if (c == '\'' || c == '"' || c == '[') {
            const char close = c == '[' ? ']' : c;
            ++pos;
            while (pos < sql.size()) {
                if (sql[pos] == close) {
                    // A doubled quote stays inside the text: 'it''s' is one token. A bracketed
                    // name ends at its first ].
                    if (close != ']' && pos + 1 < sql.size() && sql[pos + 1] == close) {
                        pos += 2;
                        continue;
                    }
                    break;
                }
                ++pos;
            }
            if (pos < sql.size()) ++pos;
            afterDot = false;
            return Other;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            while (pos < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[pos])) || sql[pos] == '_' || sql[pos] == '$'))
                ++pos;
            afterDot = dot;
            return Word;
        }
        ++pos;
        afterDot = false;
        if (c == '?') return Placeholder;
        if (c == '(') return Open;
        if (c == ')') return Close;
        return Other;
    }
    std::string word() const { return text::lowerAscii(std::string(sql.substr(start, pos - start))); }
};

// Expects lower case, as word() gives it. The set operators are listed too, so a condition on
// "select ... union select ..." joins the first select only.
bool endsWhereClause(const std::string& w) {
    return w == "group" || w == "having" || w == "order" || w == "union" || w == "intersect" || w == "except" ||
           w == "limit" || w == "offset" || w == "fetch" || w == "for" || w == "window";
}

}  // namespace

// Counts as the scan does, so "a = '?' and b = ?" gives 1.
size_t countPlaceholders(const std::string& sql) {
    SqlScan s{sql};
    size_t n = 0;
    for (SqlScan::Kind k; (k = s.next()) != SqlScan::End;)
        if (k == SqlScan::Placeholder) ++n;
    return n;
}

// With the condition "y = ?", "select a from t where x = ? order by a" becomes "select a from t
// where ( x = ?) and (y = ?) order by a", and paramsBefore is 1.
std::string addSelectConditions(const std::string& sql, const std::vector<std::string>& conditions,
                                size_t& paramsBefore) {
    paramsBefore = 0;
    if (conditions.empty()) return sql;
    SqlScan s{sql};
    int depth = 0;
    bool inSelect = false;       // past the top-level select keyword
    size_t whereEnd = std::string::npos;  // just after the top-level where
    size_t insertAt = 0;          // after the last token of the first select's where/from part
    size_t placeholders = 0, placeholdersAtInsert = 0;
    for (SqlScan::Kind k; (k = s.next()) != SqlScan::End;) {
        // Words inside parentheses are skipped, so the where of a subselect or of a common table
        // expression is not taken for the statement's own.
        if (k == SqlScan::Open) ++depth;
        else if (k == SqlScan::Close) --depth;
        else if (k == SqlScan::Word && depth == 0 && !s.afterDot) {
            const std::string w = s.word();
            if (w == "select") inSelect = true;
            else if (inSelect && w == "where" && whereEnd == std::string::npos) whereEnd = s.pos;
            else if (inSelect && endsWhereClause(w)) break;
        }
        if (k == SqlScan::Placeholder) ++placeholders;
        insertAt = s.pos;
        placeholdersAtInsert = placeholders;
    }
    std::string added;
    for (const auto& c : conditions) added += " and (" + c + ")";
    std::string out;
    out.reserve(sql.size() + added.size() + 16);
    if (whereEnd != std::string::npos) {
        out.append(sql, 0, whereEnd);
        // The parentheses keep an "or" in the original condition together; without them "a or b
        // and (c)" would apply c to b alone.
        out += " (";
        out.append(sql, whereEnd, insertAt - whereEnd);
        out += ")";
        out += added;
    } else {
        out.append(sql, 0, insertAt);
        out += " where";
        out += added.substr(4);  // " and (c)" -> " (c)"
    }
    if (insertAt < sql.size()) {
        // Keeps the rest apart from the added text when the statement had no blank at that point.
        if (!std::isspace(static_cast<unsigned char>(sql[insertAt]))) out += ' ';
        out.append(sql, insertAt, std::string::npos);
    }
    paramsBefore = placeholdersAtInsert;
    return out;
}

// --- on the grid -----------------------------------------------------------------------------

void DataGrid::AddSelectCondition(const std::string& condition, host::Values args) {
    // Conditions pile up until ClearSelectConditions; their placeholder counts are checked only in
    // conditionedSelect.
    selectConditions_.push_back({condition, std::move(args)});
}

void DataGrid::ClearSelectConditions() { selectConditions_.clear(); }

// On a count mismatch it returns false with sql and params still unchanged, because both are
// rewritten only after every condition has passed.
bool DataGrid::conditionedSelect(std::string& sql, Values& params, std::string& error) const {
    if (selectConditions_.empty()) return true;
    std::vector<std::string> texts;
    Values added;
    for (const auto& c : selectConditions_) {
        if (countPlaceholders(c.sql) != c.args.size()) {
            error = "检索条件“" + c.sql + "”的参数个数与所给的值不符";
            return false;
        }
        texts.push_back(c.sql);
        added.insert(added.end(), c.args.begin(), c.args.end());
    }
    size_t before = 0;
    sql = addSelectConditions(sql, texts, before);
    // Keeps the insert position inside params when fewer values came than the statement has
    // placeholders.
    if (before > params.size()) before = params.size();
    // Values bind by position, so the new ones go in the middle: for "where x = ? group by a
    // having sum(b) > ?" with {7, 9}, a condition value 5 gives {7, 5, 9}.
    params.insert(params.begin() + static_cast<long>(before), added.begin(), added.end());
    return true;
}

}  // namespace host
