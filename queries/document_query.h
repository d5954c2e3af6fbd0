// The document query's kinds and the statement its retrieve button builds:
// the base SELECT of the kind's grid, the advanced condition, then the
// window's own conditions (sheet type, whole days, item, class, warehouse),
// each " AND (...)". Every value of the window's own conditions is bound as
// a retrieval argument of the grid; table and column names come from the
// fixed table of kinds below.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/value.h"

namespace queries {

enum class QueryKind { None, In, Out, Pd, Pos };

struct QueryKindInfo {
    QueryKind kind;
    const char* button;       // rb_in, rb_out, rb_pd, rb_pos
    const char* dataObject;   // the kind's grid definition
    const char* masterTable;  // qualifies the kind's conditions
    const char* code;         // the advanced-condition dialog's kind
    const char* layoutSuffix; // the stored column layout's name after the title
    const char* statusText;   // part 0 of the status bar
    std::vector<const char*> sheetTypes;  // entries of the sheet-type list
};

// The four kinds in the order the window tests its buttons.
const std::vector<QueryKindInfo>& queryKinds();
// The kind's row; nullptr for None.
const QueryKindInfo* queryKindInfo(QueryKind kind);

// What the retrieve button reads from the window.
struct DocumentQueryInput {
    QueryKind kind = QueryKind::None;
    std::string baseSelect;        // is_dw1sql
    std::string advanced;          // is_advcondtion
    std::string sheetType;         // shown text of ddlb_type
    std::optional<host::Date> from, to;
    std::string item;              // em_item
    std::string cls;               // em_cls
    std::string branch;            // shown text of ddlb_branch
    bool contains = true;          // "含有" (else "类似")
};

// The statement and the grid's retrieval arguments that carry its values.
struct DocumentQuery {
    std::string sql;
    std::string arguments;   // "DataWindow.Table.Arguments" text: "name type, ..."
    host::Values values;     // in the order of `arguments`
};

// Builds the statement; an empty sql when no kind is chosen.
DocumentQuery buildDocumentQuery(const DocumentQueryInput& in);

}  // namespace queries
