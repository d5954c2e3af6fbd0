// The window ancestors of the framework.
//
//   w_master              root of every window of the system: the operator
//                         rights check wf_oper_grant.
//   w_sheet               sheets of the main frame without head and lines
//                         (queries, batch windows).
//   w_response            modal dialogs.
//   pub_w_sheetno_input   document sheets: head grid dw_1, line grid dw_2,
//                         toolbar uo_1, and the functions that load, number,
//                         save, approve, delete, check and total a sheet.
//
// Events are virtual methods that also answer to TriggerEvent by name. A
// window that extends an ancestor's event calls the ancestor's method
// first; one that replaces it does not. The grids' events are wired to
// virtual methods of the sheet (dw_1_itemchanged, dw_2_updatestart, ...):
// a sheet overrides those rather than registering its own script with
// dw_1.on(), so that the framework keeps seeing the answers it relies on.
//
// Operator rights: a sheet (w_sheet, pub_w_sheetno_input) checks the
// signed-in operator's right to its window class when it is created. A
// refused window tells the operator, closes at once and never reaches the
// database again: its open script does not run, its grids have no
// transaction and every framework function answers its refusal value.
#pragma once

#include <string>
#include <vector>

#include "framework/item_info.h"
#include "framework/toolbar.h"
#include "framework/uo_dw.h"
#include "host/controls.h"
#include "host/window.h"

namespace framework {

// --- w_master ------------------------------------------------------------------

class w_master : public host::Window {
public:
    explicit w_master(std::string className = "w_master");

    // The operator's right to use the window (kind 1: open it). On refusal
    // tells the operator (once), closes the window and answers 0; 1 granted.
    virtual int wf_oper_grant(host::Window* w, int kind = 1);

    // Whether the rights check has refused this window.
    bool refused() const { return ib_refused; }

protected:
    // Runs the rights check now (without message); answers whether granted.
    bool checkRights();
    // Tells the operator, cuts the grids off the database and closes.
    void refuse();

    bool ib_rights_checked = false;
    bool ib_granted = false;
    bool ib_refused = false;
    bool ib_refusal_told = false;
    std::string is_rights_error;  // the database's text when the check could not read the rights
};

// Whether the operator may open the window class (a row of the rights
// table for the operator and the class, or for the operator and "*").
// false with `error` on a database error.
bool operatorHasRight(host::Transaction& tx, const std::string& operId, const std::string& windowClass,
                      std::string& error);

// Opens a window class by name as a sheet of the open main frame (as a
// plain window when no frame is open), with the parameter in StringParm.
// A class that is not registered is refused: -1.
int openSheet(const std::string& className, const std::string& parm, host::Window** opened = nullptr);

// --- w_sheet --------------------------------------------------------------------

class w_sheet : public w_master {
public:
    explicit w_sheet(std::string className = "w_sheet");

    long create() override;
    long open() override;
    long resize(long sizeType, long newWidth, long newHeight) override;
    virtual long ue_print();
};

// --- w_response -----------------------------------------------------------------

class w_response : public w_master {
public:
    explicit w_response(std::string className = "w_response");
    // Leaves Message.StringParm as the opener set it.
    long open() override;
};

// Closes an open dialog with its answer in Message.StringParm; for a
// dialog that is not open (it gave up while opening) only sets the answer.
void closeWithAnswer(host::Window* dialog, const std::string& answer);

// --- pub_w_sheetno_input ------------------------------------------------------------

class pub_w_sheetno_input : public w_master {
public:
    explicit pub_w_sheetno_input(std::string className = "pub_w_sheetno_input");

    // --- controls -------------------------------------------------------------------
    uo_dw dw_1;               // head grid
    uo_dw dw_2;               // line grid
    uo_sheet_toolbar uo_1;    // sheet toolbar
    host::StaticText r_1;     // frame of the head
    host::StaticText uo_hpanel;  // panel between head and lines
    uo_dw dw_3;               // footer grid
    uo_dw dw_4;               // spare grid (import preview)
    host::StaticText st_amount;  // the sheet total as wf_sheet_amount shows it

    // --- sheet variables ---------------------------------------------------------------
    std::string is_sheetno;    // the sheet's number, "" for a new sheet
    std::string is_sheettype;  // second field of the open parameter
    std::string is_sheetcode;  // the type code that wf_save numbers with
    std::string is_sheetname;
    std::string is_tempname = "缺省";
    std::string is_optype;     // "ADD" new sheet, "MOD" stored sheet
    std::string is_parm3;      // third field of the open parameter
    std::string is_open_parm;  // the open parameter as the window received it
    // Outputs of the item look-up.
    std::string is_itemno, is_subitemno, is_itemname, is_itemunit, is_itemsize;
    host::Value id_itemprice = host::Value::null(host::VType::Decimal);
    // The line import: set before each ue_update_detail; a sheet sets
    // il_import_row to -1 to refuse the line.
    std::string is_import_itemno;
    host::Value il_check_qty = host::Value::null(host::VType::Decimal);
    long il_import_row = 0;

    // --- window events --------------------------------------------------------------------
    long create() override;
    long open() override;
    long closequery() override;
    long close() override;

    virtual long ue_new();
    virtual long ue_save();
    virtual long ue_approve();
    virtual long ue_sheet();
    virtual long ue_delsheet();
    virtual long ue_edit();
    virtual long ue_print();
    virtual long ue_import();
    virtual long ue_detail();
    virtual long ue_formula();
    virtual long ue_other2();
    virtual long ue_other3();
    virtual long ue_update_detail();

    // --- grid events (wired by the framework) -------------------------------------------------
    virtual long dw_1_constructor();
    virtual long dw_1_itemchanged(long row, const std::string& column, const std::string& data);
    virtual long dw_1_itemerror(long row, const std::string& column, const std::string& data);
    virtual long dw_1_editchanged(long row, const std::string& column, const std::string& data);
    virtual long dw_1_buttonclicked(long row, long actionReturnCode, const std::string& object);
    virtual long dw_1_itemfocuschanged(long row, const std::string& column);
    virtual long dw_1_updatestart();
    virtual long dw_1_ue_dropdown();
    virtual long dw_2_constructor();
    virtual long dw_2_itemchanged(long row, const std::string& column, const std::string& data);
    virtual long dw_2_itemerror(long row, const std::string& column, const std::string& data);
    virtual long dw_2_buttonclicked(long row, long actionReturnCode, const std::string& object);
    virtual long dw_2_itemfocuschanged(long row, const std::string& column);
    virtual long dw_2_losefocus();
    virtual long dw_2_doubleclicked(long row, const std::string& object);
    virtual long dw_2_updatestart();
    virtual long dw_2_ue_itemchanged(long row, const std::string& column, const std::string& data);

    // --- sheet functions --------------------------------------------------------------------------
    // Prepares the head grid: its code columns ("sup_no/branch_no", "" for
    // none) must exist; both grids get the transaction; a new sheet gets a
    // head row and one empty line, a stored sheet is loaded. 0 refuses.
    int wf_data_init(const std::string& codeColumns);
    // The workstation's date is usable for entering sheets.
    bool wf_checkdate();
    // Reads the open parameter (number, type, third field) where the sheet
    // has not set them, then loads a stored sheet (head and lines, read
    // only and stamped "已审核" when approved) or leaves a new sheet with
    // its head row and one empty line. Answers 1, 0 when refused.
    int wf_open_init();
    // Saves head and lines in one unit of work, numbering a new sheet with
    // the type code. 1 success, -1 failure (rolled back, operator told, the
    // window's rows, statuses and sheet number as they were before).
    int wf_save(const std::string& typeCode);
    // Required values of one row: "col/S" text, "col/N" number, "col/D"
    // date; several entries separated by ',' or ';'. false (operator told,
    // focus on the cell) when one is missing.
    bool wf_update_check(host::DataWindow& dw, long row, const std::string& checks);
    // Last check before the lines are written or a sheet is approved:
    // 0 when the sheet on screen is already approved.
    int wf_update();
    // Lines before approval: saved, at least one item, a quantity on every
    // item line, and with gvar.stock_check enough stock in the branch for
    // each item (the lines of one item added up).
    bool wf_approve_check(const std::string& branchColumn, const std::string& itemColumn,
                          const std::string& qtyColumn);
    // Shows the name of a code column's code in the head: "1" known (or
    // empty), "0" an unknown code of a code column, "2" not a code column.
    std::string wf_textset(const std::string& column, const std::string& code);
    // Partner chooser ("S" suppliers, "C" customers); writes the chosen code
    // into the cell. 1 chosen, 0 not.
    int wf_set_supcust(const std::string& title, const std::string& kind, const std::string& keyColumn,
                       host::DataWindow& dw, const std::string& column, long row);
    // Item look-up of a line cell: "1" found (`item` filled), "0" not
    // found, "2" not an item column (item_no, item_subno are).
    std::string wf_item_lookup(const std::string& column, const std::string& text, const std::string& customer,
                               const std::string& branch, ItemInfo& item);
    // The same look-up with its outputs as 22 arguments.
    std::string wf_item_info(const std::string& column, const std::string& text, std::string& itemNo,
                             std::string& subNo, std::string& itemName, std::string& unit,
                             std::string& size, host::Value& custNewPrice, host::Value& custDiscount,
                             host::Value& wholesalePrice, host::Value& basePrice, std::string& subName,
                             std::string& productArea, std::string& other1, std::string& other2,
                             std::string& other3, const std::string& customer, const std::string& branch,
                             host::Value& num1, host::Value& num2, host::Value& vipPrice,
                             std::string& displayFlag);
    // The 17-argument form.
    std::string wf_item_info(const std::string& column, const std::string& text, std::string& itemNo,
                             std::string& subNo, std::string& itemName, std::string& unit,
                             std::string& size, host::Value& wholesalePrice, host::Value& purchasePrice,
                             host::Value& salePrice, std::string& subName, std::string& productArea,
                             std::string& other1, std::string& other2, std::string& other3,
                             host::Value& vipPrice, std::string& displayFlag);
    // Recomputes and shows the sheet total from the lines.
    int wf_set_amount();
    int wf_sheet_amount(const std::string& currency, const host::Value& amount);
    // Lets the operator choose a stored sheet of the type and loads it.
    int wf_select_sheet();
    // Loads a stored sheet into both grids. 1, 0 when not found.
    int wf_load_sheet(const std::string& sheetNo);
    // Whether the number asked for last could not be loaded (and the
    // operator was told so).
    bool loadFailed() const { return !is_load_failed.empty(); }
    // Asks, then deletes the sheet on screen: lines, then head, one unit of
    // work. 1 deleted, 0 not (refused or answered No), -1 error.
    int wf_delete_sheet(const std::string& lineTable, const std::string& headTable);
    // Stock check of one line quantity: 1 enough, 0 short (operator told),
    // -1 error.
    int wf_check_qnty(const std::string& branch, const std::string& item, const host::Value& qty);

    // Reads the import file and runs ue_update_detail for every line.
    // Answers the number of lines taken, -1 when nothing was read.
    long wf_import(const std::string& file = {});
    // Whether a text is the code or the second code of an item (the
    // import's heading line is none).
    bool isKnownItem(const std::string& code);

    // Whether the sheet has changes not yet saved (edits since the last
    // save or load, as the toolbar's save button and the grids' statuses
    // show them).
    bool wf_modified();
    // Whether the head row says approved (approve_flag '1'); for a grid
    // without that column, whether the database says so.
    bool wf_is_approved();
    // Whether the database says the stored sheet on screen is approved
    // (another workstation may have approved it since it was loaded): 1
    // approved, 0 not, -1 the read failed and the operator was told.
    int approvalInDatabase();
    // Tells `text` and answers true when the sheet is approved on screen or
    // in the database; also true, after its own message, when the database
    // cannot say.
    bool refuseApproved(const std::string& text);
    // The codes of the stored lines whose item is not in the item master
    // ("A001、A002"; empty when all are there or the lines carry no item).
    std::string missingItems();
    // Tells and answers true when the loaded sheet has such lines.
    bool refuseMissingItems(const std::string& action);
    // A one-row head's values (wf_save), and after a failed save the values
    // its update start computed set again on the head put back.
    std::vector<host::Value> headValues() const;
    void keepComputedHead(const std::vector<host::Value>& computed);
    // The approval gate of the toolbar's approve command: true when the
    // sheet is stored, unchanged and not yet approved (else tells why).
    // A sheet whose approval writes what is on screen (wf_approve_saves)
    // may have unsaved changes.
    bool wf_approve_ready();
    // Whether the sheet's approval saves and approves in one unit of work.
    virtual bool wf_approve_saves() const { return false; }
    // Read-only with stamp (true) or editable without stamp (false).
    void wf_show_approved(bool approved);

protected:
    // A new empty sheet in the window (head row, one empty line).
    void newSheet();
    void bindGrids();
    void wireGrids();
    // The stock of an item in a branch (0 when there is no row); false when
    // it could not be read (the operator is told).
    bool readStock(const std::string& branch, const std::string& item, host::Decimal& have);
    std::string headTable() const;
    std::string lineTable() const;

    bool ib_in_save = false;
    bool ib_check_told = false;       // a check told the operator during this save
    bool ib_updatestart_cancelled = false;
    bool ib_lines_loaded = false;     // the lines of is_sheetno are in dw_2
    std::string is_load_failed;       // the number whose loading failed last
    std::string is_missing_items;     // items of stored lines gone from the item master
};

}  // namespace framework
