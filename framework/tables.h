// The tables whose names the framework puts into SQL text. A name reaches
// SQL only if it is on one of these fixed lists; everything an operator
// types or picks goes in as a bound value.
#pragma once

#include <string>
#include <vector>

namespace framework {

// System tables the framework reads and writes.
namespace systab {
inline constexpr const char* kOperator = "sa_t_operator_i";        // operators, salted password hashes
inline constexpr const char* kOperRight = "sa_t_operator_right";   // rights per operator and window class
inline constexpr const char* kSysVar = "sys_t_system";             // system variables
inline constexpr const char* kSheetCounter = "sys_t_sheet_counter";  // sheet-number counters
}  // namespace systab

// A sheet's head table and its line table (equal when one table holds a
// sheet's rows, as the receipt records do). Every head table has the
// columns sheet_no and approve_flag; every line table has sheet_no.
struct SheetTables {
    std::string head;
    std::string line;
};

// The known sheet tables: the system's own pairs and those added by
// addSheetTables (a module or a test that brings its own sheet tables).
const std::vector<SheetTables>& sheetTables();
void addSheetTables(const std::string& head, const std::string& line);

bool isSheetHeadTable(const std::string& table);
bool isSheetLineTable(const std::string& table);
// Whether (line, head) is a pair of the list.
bool isSheetTablePair(const std::string& line, const std::string& head);

// A lower-case name of letters, digits and '_' (the only shape of a column
// name that the framework writes into SQL text, and only after checking it
// against a grid definition or a fixed list).
bool isPlainName(const std::string& name);

}  // namespace framework
