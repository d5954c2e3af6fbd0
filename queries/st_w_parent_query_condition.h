// The advanced-condition dialog st_w_parent_query_condition ("查询条件设置")
// of the document query: narrows the query of one kind by a sheet (or POS
// flow) number, the approval state, a supplier or customer, an operator or
// cashier and a memo. Opened with "kind^master table", one of the document
// query's four kinds ("in^ic_t_inout_store_master", "out^sm_t_salesheet",
// "pd^ic_t_check_master", "pos^pos_t_saleflow"); any other parameter is
// refused with a message and answers no condition. Answers the condition
// text, a run of " AND (table.column ...)" fragments whose values are
// quoted literals with every single quote doubled, or "" for Cancel and
// for any other close; the same conditions with their values bound go with
// it in Message.PowerObjectParm (an AdvancedCondition), and those are what
// the document query runs.
#pragma once

#include <string>

#include "framework/answer_dialog.h"
#include "framework/user_objects.h"
#include "host/controls.h"
#include "queries/document_query.h"

namespace queries {

// What the OK button reads, as the dialog holds it.
struct ConditionFields {
    std::string kind;         // "in", "out", "pd", "pos"
    std::string masterTable;  // qualifies every column
    std::string sheetNo;      // typed number
    bool approved = true;     // "是否审核"
    std::string partner;      // shown text of the partner list
    std::string oper;         // shown text of the operator list
    std::string memo;         // typed memo
};

// The advanced condition the fields give (empty when no fragment applies).
AdvancedCondition buildAdvancedCondition(const ConditionFields& f);

// The value as a quoted SQL string literal, every single quote doubled.
std::string quotedLiteral(const std::string& value);

class st_w_parent_query_condition : public framework::w_answer_dialog {
public:
    st_w_parent_query_condition();

    // --- controls, in the order of creation -----------------------------------------
    host::EditMask em_sheet;      // sheet (for "pos" flow) number, at most 110 characters
    host::StaticText st_sheetno;
    host::StaticText st_oper;
    host::PictureButton pb_sup;   // chooses partners of the kind into ddlb_sup
    host::StaticText st_sup;
    host::GroupBox gb_findfilter;
    framework::uo_cb_exit cb_exit;  // "取消(&C)"
    framework::uo_cb_ok cb_ok;
    host::StaticText st_cust;
    host::EditMask em_memo;       // at most 68 characters
    host::CheckBox cbx_approve;   // "是否审核", checked
    host::DropDownListBox ddlb_oper;
    host::DropDownListBox ddlb_sup;

    // --- instance variables ---------------------------------------------------------------
    std::string is_yw_type;    // the query kind
    std::string is_dw1_table;  // the kind's master table

    // --- events -----------------------------------------------------------------------------
    long open() override;
    long cb_exit_clicked();
    long cb_ok_clicked();
    long pb_sup_clicked();

    // --- functions --------------------------------------------------------------------------
    // Fills the operator list once (cashiers, then operators that are no
    // role) and selects the signed-in operator; answers that entry ("" when
    // the list was filled already, "" too when the operator is unknown).
    std::string wf_get_operinfo();
    // Opens the code chooser for a kind ("0", "1", "2" classes, brands,
    // name groups; "i" items; the partners "s" suppliers, "c" customers,
    // "sc" both, which go into ddlb_sup, the first of each choice
    // selected); answers the chosen entries joined by ",".
    std::string wf_cls_select(const std::string& as_cls_brand);
    // The partners the kind's partner column holds: customers for the
    // sales kind; suppliers and customers for the receiving kind, whose
    // sales returns name a customer; "" for the kinds without a partner.
    std::string wf_partner_kind() const;
};

}  // namespace queries
