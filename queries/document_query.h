// The document query's kinds and the conditions its retrieve button gives
// the grid: the advanced condition, then the window's own conditions (sheet
// type, whole days, item, class, warehouse). Every condition carries its
// values as bound arguments ('?' placeholders), which the grid appends to
// the kind's base SELECT (DataGrid::AddSelectCondition); table and column
// names come from the fixed table of kinds below.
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
// The kind of the advanced-condition dialog's kind code and master table
// ("in" and ic_t_inout_store_master, ...); nullptr for any other pair.
const QueryKindInfo* queryKindOfCode(const std::string& code, const std::string& masterTable);

// One condition of the select, a '?' for each of its values.
struct BoundCondition {
    std::string condition;
    host::Values values;
};

// The advanced condition as the advanced-condition dialog answers it: the
// text of its answer, which the window's status bar reads (" AND (...)"
// fragments with quoted values), and the same conditions with their values
// bound, which the query runs.
struct AdvancedCondition {
    std::string text;
    std::vector<BoundCondition> conditions;
};

// What the retrieve button reads from the window.
struct DocumentQueryInput {
    QueryKind kind = QueryKind::None;
    AdvancedCondition advanced;    // is_advcondtion and its bound form
    std::string sheetType;         // shown text of ddlb_type
    std::optional<host::Date> from, to;
    std::string item;              // em_item
    std::string cls;               // em_cls
    std::string branch;            // shown text of ddlb_branch
    bool contains = true;          // "含有" (else "类似")
};

// The conditions in their order; none when no kind is chosen.
std::vector<BoundCondition> buildDocumentQuery(const DocumentQueryInput& in);

}  // namespace queries
