/*
 * Turns table definitions into DDL and brings a database up to date by installing the schema steps
 * it lacks. installSchema first makes sure the version table exists. It then walks the step list,
 * and for each step takes the lock, looks up the step's id, creates the tables, writes the version
 * row and commits. The database itself is the state that runs share: a step counts as installed
 * when its id is stored there, whatever its place in the list. Failures travel up as a false or
 * negative answer with a text that each level prefixes with its table, column or step.
 */
#include "host/text.h"
#include "data/schema.h"

#include <cctype>
#include <ctime>
#include <regex>
#include <stdexcept>

#include "db/transaction.h"
#include "db/unit_of_work.h"

namespace data {

namespace {

const char* kVersionTable = "sys_t_schema_version";

TableDef versionTable() {
    return {kVersionTable,
            {{"step_id", "varchar(40)", true},
             {"owner", "varchar(40)"},
             {"installed_at", "datetime"}},
            "step_id",
            {}};
}

// The C library counts years from 1900 and months from 0, so tm_year 126 with tm_mon 6 becomes
// July 2026.
host::DateTime nowLocal() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return host::DateTime{{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday},
                          {tm.tm_hour, tm.tm_min, tm.tm_sec, 0}};
}


// Reads the error state the transaction holds at the moment of the call. The code is appended
// unless it is 0; with no text and code 0 a fixed phrase stands in, so the message is never empty.
std::string dbError(const host::Transaction& tx) {
    std::string s = tx.SQLErrText;
    if (tx.SQLDBCode != 0) s += " (" + std::to_string(tx.SQLDBCode) + ")";
    return s.empty() ? "unknown database error" : s;
}

// Creates the tables of a step and runs its apply function; no commit.
int applyStep(host::Transaction& tx, Backend backend, const SchemaStep& step, std::string& error) {
    for (const TableDef& t : step.tables) {
        std::vector<std::string> stmts;
        if (!createTableSql(backend, t, stmts, error)) return -1;
        for (const std::string& sql : stmts) {
            if (tx.execute(sql, {}) < 0) {
                error = "table " + t.name + ": " + dbError(tx);
                return -1;
            }
        }
    }
    // Comes after the loop because the function may fill or alter the tables just created. An
    // empty function is skipped, and any answer other than 0 fails the step.
    if (step.apply && step.apply(tx, backend, error) != 0) return -1;
    return 0;
}

}  // namespace

// Any name that neither contains "postgres" nor equals "pg", in upper or lower case, counts as
// SQLite, an empty one included.
Backend backendOf(const host::Transaction& tx) {
    std::string b = host::text::lowerAscii(tx.backend());
    return (b.find("postgres") != std::string::npos || b == "pg") ? Backend::PostgreSQL : Backend::SQLite;
}

bool columnType(Backend backend, const std::string& type, std::string& out, std::string& error) {
    static const std::regex dec(R"(^\s*decimal\s*\(\s*(\d+)\s*,\s*(\d+)\s*\)\s*$)", std::regex::icase);
    std::smatch m;
    // decimal(18,4) passes, while decimal(4,6) is refused here because 6 places exceed 4 digits.
    // Text that does not fit the pattern goes on to the mapping below, which decides about it.
    if (std::regex_match(type, m, dec) && std::stoi(m[2].str()) > std::stoi(m[1].str())) {
        error = "decimal type with more places than digits: " + type;
        return false;
    }
    // The db layer's mapping, shared with everything else that writes DDL.
    try {
        out = db::ddlType(backend == Backend::PostgreSQL ? "postgresql" : "sqlite", type);
    } catch (const std::invalid_argument& e) {
        error = "unknown column type: " + type;
        return false;
    }
    return true;
}

// Appends to `out` without clearing it, the table first and then its indexes, so the statements
// must run in that order. sm_t_salesheet, for example, gives four: one table and three indexes.
// When it answers false, nothing was appended. Names enter the SQL text unquoted, so they must be
// plain identifiers from the definitions.
bool createTableSql(Backend backend, const TableDef& table, std::vector<std::string>& out,
                    std::string& error) {
    std::string sql = "CREATE TABLE " + table.name + " (";
    std::string identity;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& c = table.columns[i];
        std::string phys;
        if (!columnType(backend, c.type, phys, error)) {
            error = table.name + "." + c.name + ": " + error;
            return false;
        }
        if (host::text::lowerAscii(c.type) == "identity") {
            if (!identity.empty()) {
                error = table.name + ": more than one identity column";
                return false;
            }
            identity = c.name;
        }
        if (i) sql += ", ";
        sql += c.name + " " + phys;
        if (c.notNull && host::text::lowerAscii(c.type) != "identity") sql += " NOT NULL";
    }
    if (!table.primaryKey.empty()) {
        // With an identity column the key may be left empty or name exactly that column: "flow_id"
        // passes for sm_t_salesheet_detail, "flow_id, item_no" would not.
        if (!identity.empty() && table.primaryKey != identity) {
            error = table.name + ": the identity column " + identity + " is the primary key";
            return false;
        }
        // An identity column is already the key through its physical type; a second key clause
        // would make the statement fail.
        if (identity.empty()) sql += ", PRIMARY KEY (" + table.primaryKey + ")";
    }
    sql += ")";
    out.push_back(sql);
    for (const IndexDef& ix : table.indexes)
        out.push_back(std::string(ix.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + ix.name + " ON " +
                      table.name + " (" + ix.columns + ")");
    return true;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<SchemaStep>& schemaSteps() {
    // Installation order. Append new steps at the end.
    static const std::vector<SchemaStep> steps = {
        systemSchemaStep(),
        masterSchemaStep(),
        ordersSchemaStep(),
        salesSchemaStep(),
        pricingSchemaStep(),
        accountsSchemaStep(),
        stockFlowSchemaStep(),
        pickupGrantsSchemaStep(),
        pickupRedeemSchemaStep(),
        stockReportsSchemaStep(),
        queriesSchemaStep(),
        pickupBatchSchemaStep(),
        documentQuerySchemaStep(),
        pickupPrintSchemaStep(),
        salesCountersSchemaStep(),
    };
    return steps;
}

// Lists only the tables declared in the steps; one that an apply function created by itself would
// not appear.
std::vector<std::string> schemaTables() {
    std::vector<std::string> names;
    for (const SchemaStep& s : schemaSteps())
        for (const TableDef& t : s.tables) names.push_back(t.name);
    return names;
}

// The name is looked up in lower case because PostgreSQL folds unquoted names that way. `exists`
// is set only when the answer is true.
bool tableExists(host::Transaction& tx, const std::string& table, bool& exists, std::string& error) {
    host::Value n(0LL);
    const char* sql = backendOf(tx) == Backend::PostgreSQL
        ? "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = ?"
        : "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?";
    if (tx.selectInto(sql, {host::Value(host::text::lowerAscii(table))}, {&n}) != 0) {
        error = "cannot read the table list: " + dbError(tx);
        return false;
    }
    exists = n.lng() > 0;
    return true;
}

// A table that does not exist has no columns, so it gives `exists` false and not an error.
bool columnExists(host::Transaction& tx, const std::string& table, const std::string& column, bool& exists,
                  std::string& error) {
    host::Value n(0LL);
    const char* sql = backendOf(tx) == Backend::PostgreSQL
        ? "SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
          "AND table_name = ? AND column_name = ?"
        : "SELECT count(*) FROM pragma_table_info(?) WHERE name = ?";
    if (tx.selectInto(sql, {host::Value(host::text::lowerAscii(table)), host::Value(host::text::lowerAscii(column))},
                      {&n}) != 0) {
        error = "cannot read the columns of " + table + ": " + dbError(tx);
        return false;
    }
    exists = n.lng() > 0;
    return true;
}

// Only the name and type go into the ALTER; notNull is not applied, and rows already stored read
// null in the new column.
int addColumnIfMissing(host::Transaction& tx, Backend backend, const std::string& table, const ColumnDef& column,
                       std::string& error) {
    bool exists = false;
    if (!columnExists(tx, table, column.name, exists, error)) return -1;
    if (exists) return 0;
    std::string phys;
    if (!columnType(backend, column.type, phys, error)) {
        error = table + "." + column.name + ": " + error;
        return -1;
    }
    if (tx.execute("ALTER TABLE " + table + " ADD COLUMN " + column.name + " " + phys, {}) < 0) {
        error = "cannot add " + table + "." + column.name + ": " + dbError(tx);
        return -1;
    }
    return 0;
}

namespace {

// Makes sure the version table exists. Two installers that meet a new
// database at the same moment both try to create it; the one that loses
// finds it made by the other.
bool ensureVersionTable(host::Transaction& tx, Backend backend, std::string& error) {
    bool exists = false;
    {
        db::UnitOfWork reading(tx);  // its end ends the reading unit
        if (!tableExists(tx, kVersionTable, exists, error)) return false;
    }
    if (exists) return true;
    std::vector<std::string> stmts;
    if (!createTableSql(backend, versionTable(), stmts, error)) return false;
    std::string why;
    {
        db::UnitOfWork unit(tx);
        bool ok = true;
        for (const std::string& sql : stmts)
            if (ok && tx.execute(sql, {}) < 0) ok = false;
        if (ok && unit.commit()) return true;
        // Kept before the unit ends and the next look runs on the same transaction.
        why = dbError(tx);
    }
    {
        // A new unit is needed because PostgreSQL refuses further statements in a failed
        // transaction until it has ended.
        db::UnitOfWork reading(tx);
        if (tableExists(tx, kVersionTable, exists, error) && exists) return true;
    }
    error = std::string("cannot create ") + kVersionTable + ": " + why;
    return false;
}

// The PostgreSQL mode conflicts with itself and with writers but lets plain reads through. The
// SQLite update matches no row yet still takes the write lock. Both need the version table to
// exist.
bool lockVersions(host::Transaction& tx, Backend backend) {
    const std::string sql = backend == Backend::PostgreSQL
        ? std::string("LOCK TABLE ") + kVersionTable + " IN SHARE ROW EXCLUSIVE MODE"
        : std::string("UPDATE ") + kVersionTable + " SET owner = owner WHERE 1 = 0";
    return tx.execute(sql, {}) >= 0;
}

}  // namespace

bool lockSchema(host::Transaction& tx, std::string& error) {
    if (lockVersions(tx, backendOf(tx))) return true;
    error = "cannot lock " + std::string(kVersionTable) + ": " + dbError(tx);
    return false;
}

// Steps committed before a failure stay installed, although the answer is then -1 and not their
// number.
int installSchema(host::Transaction& tx, std::string& error) {
    if (!tx.connected()) {
        error = "not connected to a database";
        return -1;
    }
    const Backend backend = backendOf(tx);
    if (!ensureVersionTable(tx, backend, error)) return -1;

    int installed = 0;
    for (const SchemaStep& step : schemaSteps()) {
        // Each step in a unit of its own, with its version row, under the lock.
        db::UnitOfWork unit(tx);
        host::Value n(0LL);
        // The lock must come before the count: two installers could otherwise both read 0 and both
        // create the tables. The later one waits, then finds the row and skips the step.
        if (!lockVersions(tx, backend) ||
            tx.selectInto(std::string("SELECT count(*) FROM ") + kVersionTable + " WHERE step_id = ?",
                          {host::Value(step.id)}, {&n}) != 0) {
            error = "cannot read the installed schema steps: " + dbError(tx);
            return -1;
        }
        if (n.lng() > 0) continue;  // the unit's end releases the lock
        std::string why;
        if (applyStep(tx, backend, step, why) != 0) {
            error = "schema step " + step.id + ": " + why;
            return -1;
        }
        // Written in the same unit as the tables, so neither can be stored without the other.
        if (tx.execute(std::string("INSERT INTO ") + kVersionTable +
                       " (step_id, owner, installed_at) VALUES (?, ?, ?)",
                       {host::Value(step.id), host::Value(step.owner), host::Value(nowLocal())}) < 0) {
            error = "schema step " + step.id + ": " + dbError(tx);
            return -1;
        }
        if (!unit.commit()) {
            error = "schema step " + step.id + ": " + unit.text();
            return -1;
        }
        // Counted only after the commit: with 14 of the 15 steps stored, the answer is 1.
        ++installed;
    }
    return installed;
}

}  // namespace data
