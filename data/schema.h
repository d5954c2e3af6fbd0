// The database schema: table definitions by owning subsystem, written once
// and turned into DDL for SQLite and PostgreSQL, installed by versioned steps.
//
// A step is installed at most once: sys_t_schema_version holds one row per
// installed step id. Each step runs in its own unit of work together with
// its version row, so a failed step leaves nothing behind and a later run
// tries it again.
//
// Adding tables later: write a function that returns a SchemaStep (its id,
// its tables, and optionally a function that writes installation rows or
// alters existing tables) and append it to the list in schema.cpp. Never
// change a step that has shipped; add a new one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/transaction.h"

namespace data {

enum class Backend { SQLite, PostgreSQL };

// The backend behind a transaction, from host::Transaction::backend().
Backend backendOf(const host::Transaction& tx);

// One column. `type` is written in the system's own terms and mapped per
// backend by columnType() (through db::ddlType):
//   char(n)       fixed-length text; trailing blanks never count in a comparison
//   varchar(n)    variable-length text
//   text          text without a declared length
//   decimal(p,s)  exact decimal (PostgreSQL numeric; SQLite keeps the
//                 declaration so that values are read back at scale s)
//   datetime      date and time of day
//   integer, bigint
//   identity      a whole number the database assigns on insert; the
//                 column is the table's primary key
// (db::ddlType knows a few more: money, smallint, float, date, time ...)
struct ColumnDef {
    std::string name;
    std::string type;
    bool notNull = false;
};

struct IndexDef {
    std::string name;
    std::string columns;  // "sheet_no, item_no"
    bool unique = false;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    std::string primaryKey;  // "sheet_no" or "cust_id, item_no"; empty for none
    std::vector<IndexDef> indexes;
};

// Physical type of a column on a backend; false for a type not listed above.
bool columnType(Backend backend, const std::string& type, std::string& out, std::string& error);

// CREATE TABLE and CREATE INDEX statements of a table.
bool createTableSql(Backend backend, const TableDef& table, std::vector<std::string>& out,
                    std::string& error);

struct SchemaStep {
    std::string id;                 // "0001_system"; ordered by their place in the list
    std::string owner;              // subsystem that owns the tables, for reports
    std::vector<TableDef> tables;   // created in order
    // Runs after the tables were created, in the same unit of work:
    // installation rows, ALTERs of earlier tables. Answers 0 on success,
    // -1 with `error` set.
    std::function<int(host::Transaction&, Backend, std::string& error)> apply;
};

// The steps in the order they are installed.
const std::vector<SchemaStep>& schemaSteps();

// The names of all tables the steps create, in installation order.
std::vector<std::string> schemaTables();

// Installs every step that is not yet installed, each in its own unit of
// work (committed on success, rolled back on failure). Answers the number
// of steps installed now (0 when the database was up to date), or -1 with
// `error` naming the step and the database's message.
int installSchema(host::Transaction& tx, std::string& error);

// Holds off other installers (of schema steps or of data sets that must be
// loaded once) until the caller's unit of work ends: PostgreSQL locks the
// version table, SQLite takes its write lock with a write that changes
// nothing. Call it first in the unit, before checking what is installed.
bool lockSchema(host::Transaction& tx, std::string& error);

// Whether a table exists in the connected database.
bool tableExists(host::Transaction& tx, const std::string& table, bool& exists, std::string& error);

// Whether a table of the connected database has a column.
bool columnExists(host::Transaction& tx, const std::string& table, const std::string& column, bool& exists,
                  std::string& error);

// Adds a column to an existing table (ALTER TABLE ... ADD) unless the table
// has it already; for a step's apply function. 0, or -1 with `error` set.
int addColumnIfMissing(host::Transaction& tx, Backend backend, const std::string& table, const ColumnDef& column,
                       std::string& error);

// The steps of each subsystem (defined next to their tables).
SchemaStep systemSchemaStep();
SchemaStep masterSchemaStep();
SchemaStep ordersSchemaStep();
SchemaStep salesSchemaStep();
SchemaStep salesCountersSchemaStep();
SchemaStep pricingSchemaStep();
SchemaStep accountsSchemaStep();
SchemaStep stockFlowSchemaStep();
SchemaStep pickupGrantsSchemaStep();
SchemaStep pickupRedeemSchemaStep();
SchemaStep stockReportsSchemaStep();
SchemaStep queriesSchemaStep();
SchemaStep pickupBatchSchemaStep();
SchemaStep documentQuerySchemaStep();
SchemaStep pickupPrintSchemaStep();

}  // namespace data
