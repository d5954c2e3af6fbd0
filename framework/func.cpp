/*
 * Runs the database and text services behind gfunc on one shared transaction: the one named by
 * setSqlca(), else the application's own. pub_f_get_sheeno and pub_f_approve wrap drawSheetNumber
 * and approveSheet, which take a transaction and hand failures back in `error`; the wrappers pass
 * that text to tellAfterUnit. Sheet numbers and approvals are written within a db::UnitOfWork, so
 * a return ahead of commit() abandons the work. The other services here read single values,
 * normalise or split text, or forward to the host, and pub_u_func has no data members.
 */
#include "framework/func.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "data/account_items.h"
#include "data/sheet_reads.h"
#include "data/system_reads.h"
#include "db/sqlca.h"
#include "db/unit_of_work.h"
#include "framework/global.h"
#include "framework/sheet_helpers.h"
#include "framework/tables.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

pub_u_func gfunc;
pub_u_external_func gefunc;

namespace {

// Not owned: whoever calls setSqlca() keeps the object alive until another one, or null, is set.
// Null brings back db::sqlca().
host::Transaction* g_sqlca = nullptr;

using host::text::lowerAscii;
using host::text::trimSpace;
using host::text::trimSpaceRight;

// Four characters are the most that fit: with six date digits and at least four sequence digits
// they fill the 14 characters of a sheet number exactly.
bool validTypeCode(const std::string& code) {
    if (code.empty() || code.size() > 4) return false;
    // The cast is needed because isalnum is undefined for negative values other than EOF, and
    // bytes of Chinese text are negative where char is signed.
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

host::Transaction& sqlca() { return g_sqlca ? *g_sqlca : db::sqlca(); }
bool hasSqlca() { return g_sqlca != nullptr || db::sqlca().connected(); }
void setSqlca(host::Transaction* tx) { g_sqlca = tx; }

std::string todayYYMMDD() {
    host::Date d = host::clockNow().date;
    char buf[32];
    // Two zero-filled digits per part give a fixed width of six: 5 March 2026 becomes "260305".
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", d.year % 100, d.month % 100, d.day % 100);
    return buf;
}

// --- pub_f_xsubs --------------------------------------------------------------

std::string pub_u_func::pub_f_xsubs(std::string_view text, std::string_view sep, int n) const {
    if (n < 1 || sep.empty()) return {};
    // For "a/bc/d" and n = 2 the first pass finds the separator at 1 and moves start to 2; the
    // second finds it at 4 and cuts two characters, "bc".
    std::size_t start = 0;
    for (int part = 1;; ++part) {
        std::size_t pos = text.find(sep, start);
        // Tested before the end-of-text check, because the last part has no separator after it;
        // the other way round "a/b" would never yield "b".
        if (part == n) return std::string(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos) return {};
        start = pos + sep.size();
    }
}

// --- sheet numbers -------------------------------------------------------------

std::string drawSheetNumber(host::Transaction& tx, const std::string& typeCode, std::string& error,
                            const std::string& today) {
    // The order of the steps matters: the counter row is made sure of, then raised, then read, so
    // the value read is the one this unit raised under its own lock. Nothing is committed here.
    std::string code = trimSpace(typeCode);
    if (!validTypeCode(code)) {
        error = "单据类型[" + typeCode + "]不正确";
        return {};
    }
    std::string day = today.empty() ? todayYYMMDD() : today;
    // A counter row for every type code; a new code gets its row here.
    if (data::ensureSheetCounter(tx, host::Value(code), host::Value(day)) < 0) {
        error = dbErrorText(tx);
        return {};
    }
    // The increment locks the row until the caller's unit ends: a second
    // workstation waits here and then counts on from the committed value.
    if (data::raiseSheetCounter(tx, host::Value(code), host::Value(day)) < 0) {
        error = dbErrorText(tx);
        return {};
    }
    // An update that matches no row is not a database error, so a missing counter shows only in
    // the row count.
    if (tx.SQLNRows != 1) {
        error = "单据号计数器[" + code + "]不存在";
        return {};
    }
    host::Value last;
    if (data::readSheetCounter(tx, host::Value(code), last) != 0) {
        error = tx.SQLCode == 100 ? "单据号计数器[" + code + "]不存在" : dbErrorText(tx);
        return {};
    }
    long long n = last.lng();
    std::string seq = std::to_string(n);
    // Pads to four digits and never cuts: 7 becomes "0007", 12345 stays as it is.
    if (seq.size() < 4) seq.insert(0, 4 - seq.size(), '0');
    std::string number = code + day + seq;
    // The sequence may outgrow four digits while the whole still fits: "PO" leaves room for six,
    // up to 999999, but a four-character code ends at 9999.
    if (number.size() > 14 || n < 1) {
        error = "单据类型[" + code + "]当日的单据号已用完";
        return {};
    }
    return number;
}

std::string pub_u_func::pub_f_get_sheeno(const std::string& typeCode) {
    host::Transaction& tx = sqlca();
    std::string error;
    // The draw is a part of the caller's unit (the number stays held until
    // it ends); a failure is told once that unit has ended, never while the
    // counter row is locked.
    db::UnitOfWork unit(tx);
    std::string no = drawSheetNumber(tx, typeCode, error);
    if (no.empty()) {
        tellAfterUnit(tx, "取单据号失败！\r\n" + error);
        return no;
    }
    if (!unit.commit()) {
        tellAfterUnit(tx, "取单据号失败！\r\n" + dbErrorText(unit.code(), unit.text()));
        return {};
    }
    return no;
}

// --- approval --------------------------------------------------------------------

int approveSheet(host::Transaction& tx, const std::string& sheetNo, const std::string& headTable,
                 std::string& error) {
    // The cleaned name, not the argument, goes into the SQL text below. A table name cannot be a
    // bound parameter, so the check against the fixed list has to stay ahead of the statement.
    std::string table = lowerAscii(trimSpace(headTable));
    if (!isSheetHeadTable(table)) {
        error = "[" + headTable + "]不是单据表";
        return -1;
    }
    if (trimSpace(sheetNo).empty()) {
        error = "单据号为空";
        return 0;
    }
    db::UnitOfWork unit(tx);
    // The condition on approve_flag makes the update its own test: when two workstations approve
    // the same sheet, the second changes no row and gets 0. Reading the flag beforehand would
    // leave a gap between test and change.
    if (tx.execute("update " + table + " set approve_flag = '1' where sheet_no = ? and approve_flag = '0'",
                   {sheetNo}) < 0) {
        error = dbErrorText(tx);
        return -1;
    }
    if (tx.SQLNRows != 1) {
        error = "单据[" + trimSpace(sheetNo) + "]不存在或已审核";
        return 0;
    }
    // An approved sales sheet is owed by its customer: its open account item
    // is created with the approval mark.
    if (table == "sm_t_salesheet" && data::insertSalesSheetAccountItem(tx, sheetNo) < 0) {
        error = dbErrorText(tx);
        return -1;
    }
    if (!unit.commit()) {
        error = dbErrorText(tx);
        return -1;
    }
    return 1;
}

bool pub_u_func::pub_f_approve(const std::string& sheetNo, const std::string& headTable) {
    std::string error;
    host::Transaction& tx = sqlca();
    int rc = approveSheet(tx, sheetNo, headTable, error);
    // Both 0 and -1 end as false; only the message tells them apart.
    if (rc == 1) return true;
    // Told once the caller's unit (when the approval is a part of one) has ended.
    tellAfterUnit(tx, "单据审核失败！\r\n" + error);
    return false;
}

std::string pub_u_func::pub_f_if_sheetapproved(const std::string& table, const std::string& sheetNo) {
    std::string t = lowerAscii(trimSpace(table));
    if (!isSheetHeadTable(t)) return "-1";
    host::Transaction& tx = sqlca();
    host::Value n;
    if (data::countApprovedSheet(tx, t, host::Value(sheetNo), n) < 0)
        return "-1";
    return n.lng() > 0 ? "1" : "0";
}

// --- normalisation -----------------------------------------------------------------

host::Value pub_u_func::pub_f_dec2dec(const host::Value& v) const {
    // The null carries the Decimal type, so the result has the same type whether or not there was
    // a value.
    if (v.isNull()) return host::Value::null(host::VType::Decimal);
    return host::Value(v.dec().round(4));
}

host::Decimal pub_u_func::pub_f_dec2dec(const host::Decimal& d) const { return d.round(4); }

host::Value pub_u_func::pub_f_str2str(const host::Value& v) const {
    if (v.isNull()) return host::Value::null(host::VType::String);
    return host::Value(trimSpaceRight(v.str()));
}

std::string pub_u_func::pub_f_str2str(const std::string& s) const { return trimSpaceRight(s); }

// --- system variables ------------------------------------------------------------------

std::string pub_u_func::pub_f_get_sysvar(const std::string& name) {
    if (!hasSqlca()) return {};
    host::Transaction& tx = sqlca();
    host::Value v;
    // A variable that is not set and a failed read both answer "", so callers cannot tell them
    // apart here.
    if (data::readSystemVariable(tx, host::Value(trimSpace(name)), v) != 0)
        return {};
    return trimSpaceRight(v.str());
}

// --- progress ----------------------------------------------------------------------------

void pub_u_func::pub_f_process_init(const std::string& text) { host::ProgressBegin(text); }
void pub_u_func::pub_f_process(const std::string& text, double fraction) {
    // Keeps the fraction within 0 to 1, so a step count that overshoots, such as 11 of 10, shows
    // as complete.
    if (fraction < 0) fraction = 0;
    if (fraction > 1) fraction = 1;
    host::ProgressStep(text, fraction);
}
void pub_u_func::pub_f_process_stop() { host::ProgressEnd(); }

std::string pub_u_func::pub_f_dict_search(const std::string&) const { return {}; }

// --- external functions --------------------------------------------------------------------

int pub_u_external_func::setcurrentdirectorya(std::string& directory) {
    if (directory.empty()) return 0;
    // Changes the directory for the whole process, so relative paths used anywhere in it resolve
    // differently afterwards.
    return ::chdir(directory.c_str()) == 0 ? 1 : 0;
}

}  // namespace framework
