// The business-flow query st_w_flow_query (综合业务查询): the stock
// movements of ic_t_flow for a period, narrowed by branch, business type,
// item class and item, with a signed quantity, an amount and subtotals per
// branch (grid ic_d_query_trade_detail). It carries the query template
// (queries/query_template.h) and adds the business-type list and the query.
#pragma once

#include <string>

#include "queries/query_template.h"

namespace queries {

class st_w_flow_query : public st_w_query_template {
public:
    st_w_flow_query();

    // --- its own controls ----------------------------------------------------------
    host::StaticText st_type{"st_type", "业务："};
    host::DropDownListBox ddlb_type{"ddlb_type"};

    // --- instance variables ---------------------------------------------------------
    std::string is_transno;  // the business code last read back from ddlb_type

    // --- events and functions, in the order of the window's life ----------------------
    // The rights check, the grid's binding, the branch and business lists,
    // the stored layout, the status bar and the last 30 days; nothing is
    // retrieved.
    long open() override;
    // Fills ddlb_type (at most one entry): every business code but B, M, O,
    // R and W, then "[%] 所有业务"; selects the entry that is_transno names
    // and answers its text (null when none). On a filled list reads the
    // chosen code into is_transno and answers "".
    host::Value wf_get_transcode();
    // The query: the period as whole days and the four LIKE patterns as
    // retrieval arguments; several codes chosen into the item or class box
    // give one LIKE per code, OR'ed, each bound.
    long cb_retrieve_clicked();
    long ue_print() override;
    long ue_print_only() { return 0; }

    // The LIKE pattern of one query field: "%" for an empty value, else the
    // value with a trailing "%" and, when "含有" is checked, a leading one.
    std::string wf_like_pattern(const std::string& value) const;
};

}  // namespace queries
