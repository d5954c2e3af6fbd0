// The document query st_w_parent_query ("综合单据查询"): the lines of one
// kind of document (receiving and other in/out store sheets, sales sheets,
// stock-take sheets, the POS sales flow) over whole days, narrowed by sheet
// type, item, item class, warehouse and an advanced condition; grouped by
// document with subtotals and totals; exported, previewed, and the source
// document of a row opened. The date range, the warehouse list and code
// choosers, stored column layouts, the result grid's handlers, export and
// preview are the query template's; this window adds its query kinds, the
// advanced condition and the building of its statement.
#pragma once

#include <string>

#include "queries/document_query.h"
#include "queries/query_template.h"

namespace queries {

class st_w_parent_query : public st_w_query_template {
public:
    st_w_parent_query();

    // --- the window's own controls (the template holds the others) -----------------
    host::DropDownListBox ddlb_type{"ddlb_type"};   // sheet type of the receiving kind
    host::StaticText st_type{"st_type", "业务："};
    framework::uo_cb cb_advquery{"cb_advquery", "高级条件(&A)"};
    host::RadioButton rb_in{"rb_in", "验货类"};
    host::RadioButton rb_out{"rb_out", "销售类"};
    host::RadioButton rb_pd{"rb_pd", "盘点类"};
    host::RadioButton rb_pos{"rb_pos", "POS类"};
    host::GroupBox gb_transno{"gb_transno", "单据类型选择"};

    // --- instance variables ---------------------------------------------------------------
    // The advanced condition of is_advcondtion, its values bound: what the
    // query runs.
    AdvancedCondition istr_advcondition;

    // --- window events -----------------------------------------------------------------
    long open() override;
    long ue_print() override;

    // --- query kinds ------------------------------------------------------------------------
    // A kind's button: its grid definition (and base SELECT) when the grid
    // holds another, no advanced condition, its sheet types, the colours and
    // its description in the status bar.
    long rb_kind_clicked(QueryKind kind);
    // The first checked kind button, in the order rb_in, rb_out, rb_pd, rb_pos.
    QueryKind checkedKind() const;

    // --- building and running the query -----------------------------------------------------
    long cb_retrieve_clicked();

    // --- advanced conditions ---------------------------------------------------------------------
    long cb_advquery_clicked();

    // --- stored column layouts -------------------------------------------------------------------
    // The title followed by the checked kind's suffix (the title alone
    // when no kind is checked).
    std::string layoutName() const override;
};

}  // namespace queries
