/*
 * Keeps the process-wide list of sheet table names and answers whether a name, or a line and head
 * pair, is on it. The list starts with built-in pairs and grows through addSheetTables, which
 * admits plain names only. Names are stored in lower case and the lookups lower their argument
 * first, so case does not matter. Additions and the three lookups share one mutex.
 */
#include "framework/tables.h"

#include <algorithm>
#include <mutex>

#include "host/text.h"

namespace framework {

namespace {

using host::text::lowerAscii;

std::mutex& tablesMutex() {
    // A function-local static is built on first use, so the list can also be used during another
    // file's static initialisation.
    static std::mutex m;
    return m;
}

std::vector<SheetTables>& tableList() {
    static std::vector<SheetTables> list = {
        {"co_t_order_main", "co_t_order_child"},
        {"sm_t_salesheet", "sm_t_salesheet_detail"},
        {"pm_t_flow_main", "pm_t_price_flow_detial"},
        {"pm_t_price_rep_master", "pm_t_price_rep_detail"},
        {"rp_t_recpay_record_info", "rp_t_recpay_record_info"},
    };
    return list;
}

}  // namespace

const std::vector<SheetTables>& sheetTables() { return tableList(); }

void addSheetTables(const std::string& head, const std::string& line) {
    // Lowered before the check because isPlainName refuses capitals; a name that fails is dropped
    // silently and the list stays as it was.
    if (!isPlainName(lowerAscii(head)) || !isPlainName(lowerAscii(line))) return;
    std::lock_guard<std::mutex> lock(tablesMutex());
    auto& list = tableList();
    SheetTables t{lowerAscii(head), lowerAscii(line)};
    // The search and the push share one lock, so two threads adding the same pair cannot both
    // append it. The mutex is not recursive: calling one of the lookups from here would deadlock.
    for (const auto& e : list)
        if (e.head == t.head && e.line == t.line) return;
    list.push_back(t);
}

bool isSheetHeadTable(const std::string& table) {
    std::string t = lowerAscii(table);
    std::lock_guard<std::mutex> lock(tablesMutex());
    return std::any_of(tableList().begin(), tableList().end(), [&](const SheetTables& e) { return e.head == t; });
}

bool isSheetLineTable(const std::string& table) {
    std::string t = lowerAscii(table);
    std::lock_guard<std::mutex> lock(tablesMutex());
    return std::any_of(tableList().begin(), tableList().end(), [&](const SheetTables& e) { return e.line == t; });
}

// The line table comes first, the reverse of addSheetTables; swapped arguments compile and simply
// answer false for most pairs.
bool isSheetTablePair(const std::string& line, const std::string& head) {
    std::string l = lowerAscii(line), h = lowerAscii(head);
    std::lock_guard<std::mutex> lock(tablesMutex());
    return std::any_of(tableList().begin(), tableList().end(),
                       [&](const SheetTables& e) { return e.head == h && e.line == l; });
}

bool isPlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // A leading digit is refused, so "t1" passes and "1t" does not. The loop below also refuses
    // dots, blanks and quotes, which keeps out qualified names such as "a.b".
    if (name[0] >= '0' && name[0] <= '9') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace framework
