/*
 * Runs the modal dialog that copies chosen items into a caller's grid. open() takes that grid and
 * the customer, branch and discount from the Message object, then builds a tree whose levels are
 * filled from dw_2 as nodes expand. Selecting a node below the root retrieves dw_1 for the branch,
 * the customer and one grouping value, while the search box filters rows already read. OK and
 * Apply send the selected rows through wf_item_choose and writePrices into ldw_data. il_labelflag,
 * is_data, is_branch and is_cust carry the state between these steps, so they must be set before a
 * retrieve.
 */
#include "item_chooser/sm_w_item_choose.h"

#include <memory>

#include "data/item_chooser_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/structures.h"
#include "framework/tree_menu.h"
#include "grids/grids.h"
#include "host/expr.h"
#include "host/functions.h"
#include "host/ini.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"
#include "item_chooser/list_statement.h"
#include "item_chooser/search_grammar.h"

namespace item_chooser {

using framework::gfunc;
using framework::gvar;
using host::text::lowerAscii;
using host::text::upperAscii;
using host::Decimal;
using host::text::trimBlankChars;
using host::Value;

namespace {

Value nullDecimal() { return Value::null(host::VType::Decimal); }

// Whether a nullable decimal is greater than 0 (null is not).
bool positive(const Value& v) { return !v.isNull() && v.dec() > Decimal(0); }

// The product of two nullable decimals; null when either is.
Value times(const Value& a, const Value& b) {
    // Null is passed on instead of being counted as 0, so a missing factor gives a null product,
    // which positive() then rejects as a price.
    if (a.isNull() || b.isNull()) return nullDecimal();
    return Value(a.dec() * b.dec());
}

// A number as text in the mask with which numbers go into text columns.
Value maskText(const Value& v) {
    if (v.isNull()) return Value::null(host::VType::String);
    return host::String(v, Value(gvar.numbermask));
}

// The pick-list entry of a code and a name; null when either is null.
Value entryText(const Value& code, const Value& name) {
    // Builds "[code]name", for example "[01]Main". entryCode reads the code back out of this form,
    // so the two must change together.
    if (code.isNull() || name.isNull()) return Value::null(host::VType::String);
    return Value("[" + code.str() + "]" + name.str());
}

// Indexed by il_labelflag: 0 class, 1 brand, 2 brand name. wf_data_get recognises the root by
// these data words in lower case, so a word changed here must be changed there too.
const char* const kRootData[] = {"ITEM_TYPE", "BRAND_TYPE", "BRAND_NAME"};
const char* const kRootLabel[] = {"商品类别信息", "商品品牌信息", "商品品名信息"};

}  // namespace

// ============================================================================
// Creation
// ============================================================================

sm_w_item_choose::sm_w_item_choose()
    : w_response("sm_w_item_choose"),
      dw_2("dw_2"),
      rb_name("rb_name", "按降序"),
      rb_no("rb_no", "按升序"),
      st_tsort("st_tsort", "排序:"),
      ddplb_type("ddplb_type"),
      st_2("st_2", "类型："),
      cb_ok("cb_ok"),
      cb_cancel("cb_cancel"),
      cbx_all("cbx_all", "全选"),
      cb_apply("cb_apply"),
      tab_1("tab_1"),
      tabpage_1("tabpage_1", "商品信息"),
      dw_1("dw_1"),
      ddplb_branch("ddplb_branch"),
      st_branch("st_branch", "仓库:"),
      em_find("em_find"),
      cbx_display("cbx_display", "全部显示"),
      cb_1("cb_1"),
      cb_last("cb_last", ">|"),
      cb_back("cb_back", ">"),
      cb_prior("cb_prior", "<"),
      cb_first("cb_first", "|<"),
      cb_item("cb_item", "商品信息(&I)"),
      cb_3("cb_3", "恢复(&V)"),
      st_row("st_row", "已选：0 共：0"),
      ddplb_guest("ddplb_guest"),
      tv_1("tv_1"),
      st_guest("st_guest", "客户:") {
    Title = "选择商品信息";
    Tag = "选择商品信息";
    cb_ok.Tag = "确认当前的修改并返回";
    cb_cancel.Tag = "取消当前的修改或输入";
    cb_apply.Tag = "使当前的修改有效";
    cb_1.Tag = "显示当前界面的帮助信息";
    // Enter belongs to the search box and the list (which applies): it
    // never presses OK, which would close the dialog on a search.
    cb_ok.Default = false;

    // The controls, in the order of creation; the list sits on the tab page.
    for (host::Control* c : std::initializer_list<host::Control*>{
             &dw_2, &rb_name, &rb_no, &st_tsort, &ddplb_type, &st_2, &cb_ok, &cb_cancel, &cbx_all, &cb_apply,
             &tab_1, &ddplb_branch, &st_branch, &em_find, &cbx_display, &cb_1, &cb_last, &cb_back, &cb_prior,
             &cb_first, &cb_item, &cb_3, &st_row, &ddplb_guest, &tv_1, &st_guest})
        add(*c);
    // The page is added to the tab and also to the window itself, and so is the list on it. That
    // way the window's own control list knows them and control(name) can find them.
    tab_1.addPage(tabpage_1);
    add(tabpage_1);
    tabpage_1.add(dw_1);
    add(dw_1);
    tab_1.SelectTab(1);

    dw_2.Visible = false;
    dw_2.SetDataObject("bi_d_item_cls_ds_info");
    dw_1.SetDataObject("sm_dw_item_select_info");
    // Keeps the grid's statement as defined, before any rewrite. wf_item_display starts from this
    // copy each time, because a rewritten statement has lost its OR condition and could not serve
    // "%" again.
    gridSelect_ = dw_1.GetSQLSelect();
    cb_item.Visible = false;
    rb_no.SetChecked(true);
    for (host::DropDownPictureListBox* l : {&ddplb_branch, &ddplb_guest}) {
        l->Sorted = true;
        l->AddPicture("Library!");
    }
    ddplb_type.AddPicture("UserObject!");
    ddplb_type.AddPicture("Custom068!");
    ddplb_type.AddPicture("Custom058!");
    // The digit in brackets is more than a label: ddplb_type_selectionchanged reads the second
    // character of the entry to choose the grouping.
    ddplb_type.AddItem("[1].类别", 1);
    ddplb_type.AddItem("[2].品牌", 2);
    ddplb_type.AddItem("[3].品名", 3);

    // Layout: a top strip, the tree on the left quarter, the list on the
    // rest, a bottom strip.
    Width = 2900;
    Height = 1700;
    // Sets the position and size of one control, in the same units as the window's Width and
    // Height above.
    auto place = [](host::Control& c, int x, int y, int w, int h) {
        c.X = x;
        c.Y = y;
        c.Width = w;
        c.Height = h;
    };
    place(st_2, 10, 20, 150, 70);
    place(ddplb_type, 160, 10, 300, 80);
    place(cbx_display, 500, 20, 260, 70);
    place(cbx_all, 780, 20, 200, 70);
    place(cb_ok, 1700, 10, 280, 90);
    place(cb_cancel, 1990, 10, 280, 90);
    place(cb_apply, 2280, 10, 280, 90);
    place(cb_1, 2570, 10, 280, 90);
    place(tv_1, 10, 120, 700, 1380);
    place(tab_1, 720, 120, 2160, 1380);
    place(em_find, 1200, 120, 600, 80);
    place(cb_3, 1810, 120, 240, 80);
    place(dw_1, 730, 220, 2140, 1270);
    place(st_tsort, 10, 1520, 110, 70);
    place(rb_no, 120, 1520, 260, 70);
    place(rb_name, 390, 1520, 260, 70);
    place(cb_first, 720, 1510, 110, 90);
    place(cb_prior, 840, 1510, 110, 90);
    place(cb_back, 960, 1510, 110, 90);
    place(cb_last, 1080, 1510, 110, 90);
    place(st_row, 1210, 1520, 420, 70);
    place(st_branch, 1640, 1520, 120, 70);
    place(ddplb_branch, 1760, 1510, 480, 80);
    place(st_guest, 2250, 1520, 120, 70);
    place(ddplb_guest, 2370, 1510, 500, 80);

    // --- events ---------------------------------------------------------------------
    auto script = [](std::function<long()> f) {
        return [f = std::move(f)](const host::Values&) { return Value(f()); };
    };
    on("ue_postopen", script([this] { return ue_postopen(); }));

    // The tree handlers read their handles with at(), which throws when an argument is missing, so
    // whoever triggers these events by hand must pass the full set.
    tv_1.on("itempopulate", [this](const host::Values& a) { return Value(tv_1_itempopulate(a.at(0).lng())); });
    tv_1.on("selectionchanged", [this](const host::Values& a) {
        return Value(tv_1_selectionchanged(a.at(0).lng(), a.at(1).lng()));
    });
    tv_1.on("clicked", [this](const host::Values& a) { return Value(tv_1_clicked(a.at(0).lng())); });
    tv_1.on("rightclicked", [this](const host::Values& a) { return Value(tv_1_rightclicked(a.at(0).lng())); });
    // These three events choose a grouping, whatever their names say: insert groups by class (0),
    // delete by brand (1) and modi by brand name (2).
    tv_1.on("ue_tv_insert", script([this] { return tv_1_regroup(0); }));
    tv_1.on("ue_tv_delete", script([this] { return tv_1_regroup(1); }));
    tv_1.on("ue_tv_modi", script([this] { return tv_1_regroup(2); }));
    ddplb_type.on("selectionchanged", [this](const host::Values& a) {
        return Value(ddplb_type_selectionchanged(static_cast<int>(a.at(0).lng())));
    });
    rb_name.on("clicked", script([this] { return rb_sort_clicked(false); }));
    rb_no.on("clicked", script([this] { return rb_sort_clicked(true); }));

    ddplb_branch.on("selectionchanged", script([this] { return ddplb_selectionchanged(); }));
    ddplb_guest.on("selectionchanged", script([this] { return ddplb_selectionchanged(); }));

    cb_ok.onClicked([this] { return cb_ok_clicked(); });
    // The closing step of OK, posted by cb_ok_clicked after the rows have been transferred. The
    // string goes into the Message object for the opener.
    cb_ok.on("ue_ok", script([this] {
        host::CloseWithReturn(this, host::Parm("OK"));
        return 0L;
    }));
    cb_cancel.onClicked([this] { return cb_cancel_clicked(); });
    cb_cancel.on("ue_cancel", script([this] {
        host::CloseWithReturn(this, host::Parm("OK"));
        return 0L;
    }));
    cb_apply.onClicked([this] { return cb_apply_clicked(); });
    dw_1.on("ue_dwkey", [this](const host::Values& a) {
        // The key flags are optional; without them the key counts as pressed alone.
        return Value(dw_1_ue_dwkey(a.at(0).lng(), static_cast<unsigned long>(a.size() > 1 ? a[1].lng() : 0)));
    });

    cbx_all.on("clicked", script([this] {
        wf_item_select();
        return host::defaultResult();
    }));
    // The row is the third argument of the click events. The double click may carry the name of
    // the object under the pointer as a fourth, which is how a column title is told from a row.
    dw_1.on("clicked", [this](const host::Values& a) { return Value(dw_1_clicked(a.at(2).lng())); });
    dw_1.on("doubleclicked", [this](const host::Values& a) {
        return Value(dw_1_doubleclicked(a.at(2).lng(), a.size() > 3 ? a[3].str() : std::string()));
    });
    dw_1.on("rowfocuschanged", [this](const host::Values& a) { return Value(dw_1_rowfocuschanged(a.at(0).lng())); });
    // The list's per-row handler runs once, for the last row read, when
    // wf_item_display's retrieve is done: the count label is not rewritten
    // for every row of a long list.

    em_find.on("keydown", script([this] { return em_find_ue_keydow(); }));
    em_find.on("modified", script([this] { return em_find_modified(); }));
    cbx_display.on("clicked", script([this] { return cbx_display_clicked(); }));
    cb_3.onClicked([this] { return cb_3_clicked(); });
    cb_item.onClicked([] { return 0L; });

    // The four buttons share wf_cross_page, with 1 for first, 2 for previous, 3 for next and 4 for
    // last. Passing true makes the move update il_currentrow, from which the next step is counted.
    cb_first.on("clicked", script([this] {
        wf_cross_page(dw_1, 1, true);
        return host::defaultResult();
    }));
    cb_prior.on("clicked", script([this] {
        wf_cross_page(dw_1, 2, true);
        return host::defaultResult();
    }));
    cb_back.on("clicked", script([this] {
        wf_cross_page(dw_1, 3, true);
        return host::defaultResult();
    }));
    cb_last.on("clicked", script([this] {
        wf_cross_page(dw_1, 4, true);
        return host::defaultResult();
    }));
}

// The pick-lists are filled here because create runs before open, and open selects the caller's
// customer and branch in them through wf_sale_guest.
long sm_w_item_choose::create() {
    w_response::create();
    // The lists' constructor events.
    ddplb_type_constructor();
    ddplb_branch_constructor();
    ddplb_guest_constructor();
    return host::defaultResult();
}

// ============================================================================
// Opening
// ============================================================================

long sm_w_item_choose::open() {
    w_response::open();
    // The caller's parameter.
    auto* parm = host::Message().object<framework::pub_s_dwobject>();
    // Without a parameter object the dialog still opens, but nothing is read and the tree stays
    // empty.
    if (!parm) return host::defaultResult();
    ldw_data = parm->dw_control;
    const std::string ls_parm = parm->objectname;
    is_transno = parm->x;
    // Customer ^ branch ^ discount; the operator's branch and no discount
    // where the caller gives none.
    is_cust = gfunc.pub_f_xsubs(ls_parm, "^", 1);
    // With the text "C01^02^0.9" the customer is C01, the branch 02 and the discount 0.9.
    is_branch = gfunc.pub_f_xsubs(ls_parm, "^", 2);
    const Value discount = host::Dec(Value(gfunc.pub_f_xsubs(ls_parm, "^", 3)));
    id_discount = discount.isNull() ? Decimal(0) : discount.dec();
    if (is_branch.empty()) is_branch = gvar.g_branch_no;
    // The discount is a factor above 0 and up to 1. 0.85 is kept, while 0, a negative number, 1.5
    // or a missing value all become 1, which leaves the price unchanged.
    if (discount.isNull() || id_discount <= Decimal(0) || id_discount > Decimal(1)) id_discount = Decimal(1);
    // A caller's grid without a definition: nothing can be listed.
    if (!ldw_data || ldw_data->DataObject().empty()) return host::defaultResult();
    dw_1.SetFocus();
    if (framework::hasSqlca()) dw_1.SetTransObject(framework::sqlca());
    // The caller's object names, for the column tests of the transfer.
    il_dwstr = lowerAscii(ldw_data->Describe("datawindow.objects"));
    il_len = gvar.gl_itm_cls_nolen;
    // The test keeps a segment length of 0 from causing a division by zero.
    il_podlen = il_len > 0 ? 6 / il_len : 0;
    // The caller's customer and branch in the lists.
    if (wf_sale_guest() == -1) return host::defaultResult();
    // The classes, brands and brand names, read once; then the tree's root.
    if (framework::hasSqlca()) dw_2.SetTransObject(framework::sqlca());
    // Must come before ue_postopen: expanding the root merely filters the rows dw_2 already holds
    // and does not read the database.
    dw_2.Retrieve();
    // Triggered and not posted, so the tree has its root and first level before open() goes on.
    TriggerEvent("ue_postopen");
    if (dw_1.RowCount() > 0) dw_1.SelectRow(1, true);
    return host::defaultResult();
}

// ============================================================================
// Tree: root, children, grouping
// ============================================================================

long sm_w_item_choose::ue_postopen() {
    // The root of the grouping, expanded: its expansion fills the first level.
    const long flag = il_labelflag >= 0 && il_labelflag <= 2 ? il_labelflag : 0;
    host::TreeViewItem root;
    // The root carries a keyword instead of a code, so that wf_data_get can tell it from a class
    // or brand and turn it into "no restriction".
    root.Data = Value(std::string(kRootData[flag]));
    root.Label = kRootLabel[flag];
    // Marks the node as expandable although it has no children yet; they are inserted by
    // tv_1_itempopulate when it is expanded.
    root.Children = true;
    root.PictureIndex = 1;
    root.SelectedPictureIndex = 1;
    const long handle = tv_1.InsertItemLast(0, root);
    if (handle == -1) return 0;
    tv_1.ExpandItem(handle);
    return 0;
}

// Narrows dw_2 to the children of the node being expanded, whose level is as_level and whose code
// is as_type. With a segment length of 2 the depth is 3: the root at level 1 uses the pattern
// "__", class "01" at level 2 uses "01__", "0102" at level 3 uses "0102__", and level 4 finds
// nothing. Brands and brand names have a single level below the root.
std::string sm_w_item_choose::wf_item_cls_data(int as_flag, long as_level, const std::string& as_type) {
    // Class depth: how many segments of the segment length fit in six characters.
    const long len = gvar.gl_itm_cls_nolen;
    const long depth = len >= 1 ? 6 / len : 0;
    // In a like pattern each underscore stands for exactly one character, so the pattern matches
    // codes one segment longer and leaves out grandchildren.
    const std::string segment(static_cast<std::size_t>(len >= 1 ? len : 0), '_');
    std::string filter;
    if (as_level > depth) {
        filter = "1=2";
    } else if (as_level == 1) {
        if (il_labelflag == 0) filter = "(item_flag = '0') and (item_clsno like '" + segment + "')";
        else if (il_labelflag == 1) filter = "(item_flag = '1')";
        else if (il_labelflag == 2) filter = "(item_flag = '2')";
        else filter = "1=2";
    } else {
        // The subclasses of a class: its code and exactly one more segment.
        if (il_labelflag == 0) filter = "(item_flag = '0') and (item_clsno like " + host::ExprLiteral(as_type + segment) + ")";
        else filter = "(1=2)";
    }
    // With as_flag 1 the method merely answers a text and leaves the filter of dw_2 as it was.
    if (as_flag == 1) return as_level > depth ? std::string("1=2") : as_type;
    // dw_2 is shared by all nodes, and its filter belongs to the latest call. wf_item_populate has
    // to run directly afterwards, before another node changes it.
    dw_2.SetFilter(filter);
    dw_2.Filter();
    dw_2.SetSort("item_clsno A");
    dw_2.Sort();
    return std::string();
}

// Adds one child to the node for each row that wf_item_cls_data left in dw_2. Answers 0 when there
// is none and 1 otherwise.
int sm_w_item_choose::wf_item_populate(long as_hand) {
    const long n = dw_2.RowCount();
    if (n <= 0) return 0;
    for (long r = 1; r <= n; ++r) {
        const Value code = dw_2.GetItemString(r, "item_clsno");
        const Value name = dw_2.GetItemString(r, "item_clsname");
        host::TreeViewItem node;
        node.Label = entryText(code, name).str();
        // The bare code becomes the node's data. It serves as the prefix when this node is
        // expanded and as the retrieve argument when it is selected.
        node.Data = Value(code.str());
        node.PictureIndex = 2;
        node.SelectedPictureIndex = 2;
        // Whether a node really has children is not known yet, so each is marked expandable; a
        // leaf finds no rows when it is expanded.
        node.Children = true;
        tv_1.InsertItemLast(as_hand, node);
    }
    return 1;
}

// Replaces a root keyword in is_data by the empty string, which wf_item_display reads as no
// restriction. A null stays null and a real code is left alone.
int sm_w_item_choose::wf_data_get() {
    // A root stands for no restriction.
    if (!is_data.isNull()) {
        const std::string d = lowerAscii(is_data.str());
        if (d == "item_type" || d == "brand_type" || d == "brand_name") is_data = Value(std::string());
    }
    return 1;
}

long sm_w_item_choose::tv_1_itempopulate(long handle) {
    host::TreeViewItem item;
    if (tv_1.GetItem(handle, item) == -1) return 0;
    // These two calls belong together: the first filters dw_2 for this node and the second copies
    // what is left into the tree.
    wf_item_cls_data(0, item.Level, item.Data.str());
    wf_item_populate(handle);
    return 0;
}

long sm_w_item_choose::tv_1_selectionchanged(long oldhandle, long newhandle) {
    // Remembered so that ddplb_selectionchanged can send the same node through this handler again
    // after a change of branch.
    il_handle = newhandle;
    host::TreeViewItem item;
    if (tv_1.GetItem(newhandle, item) == -1) return 0;
    is_data = item.Data.isNull() ? Value::null(host::VType::String) : Value(item.Data.str());
    wf_data_get();
    // The root narrows nothing: the list stays as it is.
    if (!is_data.isNull() && is_data.str().empty()) return 0;
    wf_item_display(is_data);
    return 0;
}

// Records the node's data without a retrieve; the list is read by the selection change.
// cbx_display_clicked later uses the value recorded here.
long sm_w_item_choose::tv_1_clicked(long handle) {
    host::TreeViewItem item;
    if (tv_1.GetItem(handle, item) == -1) return 0;
    is_data = item.Data.isNull() ? Value::null(host::VType::String) : Value(item.Data.str());
    wf_data_get();
    return 0;
}

long sm_w_item_choose::tv_1_rightclicked(long handle) {
    // The framework's tree menu with the three groupings.
    auto menu = std::make_unique<framework::pub_m_tree_property>();
    host::Menu& property = menu->m_property;
    // Each menu item is tested before use, so a menu without one of these positions shows the
    // entries it does have.
    if (host::Menu* e = property.item(10)) e->Visible = true;
    static const char* const kTexts[] = {"按类别组织数据", "按品牌组织数据", "按品名组织数据"};
    for (int i = 11; i <= 13; ++i) {
        if (host::Menu* e = property.item(i)) {
            e->Text = kTexts[i - 11];
            e->Visible = true;
        }
    }
    menu->ltv_menu = &tv_1;
    const host::PointerState& p = host::Pointer();
    property.PopMenu(p.x, p.y);
    return 0;
}

long sm_w_item_choose::tv_1_regroup(long flag) {
    // The grouping has to be set before the rebuild, because ue_postopen picks the root by it and
    // wf_item_cls_data the filter.
    il_labelflag = flag;
    // List positions count from 1 and groupings from 0, hence the added 1.
    ddplb_type.SelectItem(static_cast<int>(flag + 1));
    tv_1.DeleteItem(0);
    // The old tree is removed at once, but the new root is queued, so it is built after the
    // running tree or list event has ended.
    PostEvent("ue_postopen");
    return 0;
}

long sm_w_item_choose::ddplb_type_constructor() {
    ddplb_type.SelectItem(1);
    return 0;
}

long sm_w_item_choose::ddplb_type_selectionchanged(int index) {
    const std::string text = ddplb_type.ItemText(index);
    if (text.empty()) return 0;
    // For "[2].品牌" the character at position 1 is '2', which triggers ue_tv_delete and so regroups
    // by brand. A text shorter than two characters gives no digit and changes nothing.
    const char digit = text.size() >= 2 ? text[1] : '\0';
    if (digit == '1') tv_1.TriggerEvent("ue_tv_insert");
    else if (digit == '2') tv_1.TriggerEvent("ue_tv_delete");
    else if (digit == '3') tv_1.TriggerEvent("ue_tv_modi");
    return 0;
}

long sm_w_item_choose::rb_sort_clicked(bool ascending) {
    const long root = tv_1.FindItem(host::TreeNavigation::RootTreeItem, 0);
    // No root means that the tree is empty, for instance between tv_1_regroup and the posted
    // ue_postopen.
    if (root <= 0) return 0;
    tv_1.SortAll(root, ascending);
    tv_1.SelectItem(root);
    return 0;
}

// ============================================================================
// Item list
// ============================================================================

int sm_w_item_choose::wf_item_display(const Value& as_data) {
    // The retrieve replaces the rows, so "select all" no longer describes the list and is switched
    // off.
    cbx_all.SetChecked(false);
    // The last retrieve argument, matched to the check box: "%" with it checked, "1" without.
    const std::string display = cbx_display.Checked ? "%" : "1";
    const Value empty{std::string()};
    auto retrieve = [&](const Value& cls, const Value& brand, const Value& brandname) {
        // The stock and price rows by their whole key where a branch and a
        // customer are given.
        const std::string sql = listStatement(gridSelect_, is_branch, is_cust);
        // The statement is replaced only when it differs from the one in force, so repeated
        // retrieves for the same kind of codes leave the grid's definition alone.
        if (sql != dw_1.GetSQLSelect()) dw_1.SetSQLSelect(sql);
        // The arguments go by position: branch, customer, class, brand, brand name, display flag.
        // At most one of the three grouping values is filled; the others are empty strings.
        return dw_1.Retrieve(Value(is_branch), Value(is_cust), cls, brand, brandname, Value(display));
    };
    long result = 0;
    // An empty string comes from the root and restricts nothing. A null does not take this path:
    // it is passed on as the value of the current grouping.
    if (!as_data.isNull() && as_data.str().empty()) {
        result = retrieve(empty, empty, empty);
    } else if (il_labelflag == 0) {
        result = retrieve(as_data, empty, empty);
    } else if (il_labelflag == 1) {
        result = retrieve(empty, as_data, empty);
    } else if (il_labelflag == 2) {
        result = retrieve(empty, empty, as_data);
    } else {
        return 1;
    }
    // The per-row handler for the last row read (rows that a filter in
    // force hides count too), once the retrieve is done.
    const long read = dw_1.RowCount() + dw_1.FilteredCount();
    if (read > 0) dw_1_retrieverow(read);
    // dw_1_retrieverow has just stored the number of rows read in il_rowcount. The retrieve's own
    // answer replaces it here, so this line has to follow that call.
    il_rowcount = result;
    // A retrieve that shows no rows refreshes the counts too.
    if (result == 0) showCounts();
    return 1;
}

// Searches from al_row to the end and answers the row found, without moving the list. The caller
// does the scrolling; il_findrow is set back to 1 when the search wraps or finds nothing.
long sm_w_item_choose::wf_find_item(const Value& as_find, long al_row) {
    const long rows = dw_1.RowCount();
    if (rows <= 0) return 0;
    if (as_find.isNull() || as_find.str().empty()) return 0;
    const std::string expr = findExpression(as_find.str());
    long start = al_row;
    // At or past the last row the search starts over. With 20 rows, al_row 20 searches from row 1
    // and al_row 19 from row 19.
    if (al_row >= rows) {
        start = 1;
        il_findrow = 1;
    }
    const long found = dw_1.Find(expr, start, rows);
    if (found <= 0) il_findrow = 1;
    return found;
}

// ============================================================================
// Branch and customer lists
// ============================================================================

namespace {

// Fills a pick-list from a query of code and name (picture 1 per entry).
void fillList(host::DropDownPictureListBox& list, std::unique_ptr<host::ResultSet> rs) {
    // A query that gave no result set leaves the list as it is.
    if (!rs) return;
    while (rs->next() == 1) {
        const Value text = entryText(rs->get(0), rs->get(1));
        // An entry needs both a code and a name; a row with a null in either is left out.
        if (!text.isNull()) list.AddItem(text.str(), 1);
    }
}

}  // namespace

long sm_w_item_choose::ddplb_branch_constructor() {
    if (framework::hasSqlca()) fillList(ddplb_branch, data::queryBranchList(framework::sqlca()));
    ddplb_branch.SelectItem(1);
    return 0;
}

long sm_w_item_choose::ddplb_guest_constructor() {
    if (framework::hasSqlca()) fillList(ddplb_guest, data::queryPartnerList(framework::sqlca()));
    return 0;
}

// Shows the caller's customer and branch in the lists, then reads the codes back from what the
// lists show. A code that is not found leaves its list's selection alone, so is_branch then
// follows the entry already selected there.
int sm_w_item_choose::wf_sale_guest() {
    Value code, name;
    if (framework::hasSqlca()) data::readPartnerLike(framework::sqlca(), Value(is_cust), code, name);
    Value text = entryText(code, name);
    if (!text.isNull()) ddplb_guest.SelectItem(text.str(), 0);
    // The operator works for the caller's customer.
    ddplb_guest.SetEnabled(false);
    // Cleared between the two reads, so that a branch lookup that finds nothing cannot show the
    // customer's code and name.
    code = Value();
    name = Value();
    if (framework::hasSqlca()) data::readBranchLike(framework::sqlca(), Value(is_branch), code, name);
    text = entryText(code, name);
    if (!text.isNull()) ddplb_branch.SelectItem(text.str(), 0);
    wf_branch_retrieve();
    return 1;
}

// The reverse of entryText. For "[001]Main" the bracket is at position 4, and the three characters
// from position 1 give "001". A text without a closing bracket, or with one at position 0, gives
// an empty code; the second test also keeps close - 1 from going below zero.
std::string sm_w_item_choose::entryCode(const std::string& text) {
    const std::size_t close = text.find(']');
    if (close == std::string::npos || close < 1) return std::string();
    return text.substr(1, close - 1);
}

// Copies the codes shown in the lists to is_branch and is_cust. The branch is taken first, so an
// empty customer list answers -1 with the branch already updated and is_cust unchanged.
int sm_w_item_choose::wf_branch_retrieve() {
    const std::string branch = trimBlankChars(ddplb_branch.Text());
    if (branch.empty()) return -1;
    is_branch = entryCode(branch);
    const std::string guest = trimBlankChars(ddplb_guest.Text());
    if (guest.empty()) return -1;
    is_cust = entryCode(guest);
    return 1;
}

long sm_w_item_choose::ddplb_selectionchanged() {
    // The codes must be taken over before the event below, since its retrieve uses is_branch and
    // is_cust.
    wf_branch_retrieve();
    // The list again for the node in view, with the new codes.
    tv_1.TriggerEvent("selectionchanged", {Value(il_handle), Value(il_handle)});
    return 0;
}

int sm_w_item_choose::wf_db_cancel() {
    // A retrieve runs to its end inside the event that started it: there is
    // never one in progress to cancel.
    ib_cancel = true;
    return 1;
}

// ============================================================================
// Row transfer
// ============================================================================

int sm_w_item_choose::wf_getitem(long al_row, ListRow& out) {
    // Rows count from 1, so 0 or less means no row; out is then left untouched.
    if (al_row < 1) return -1;
    out.item = dw_1.GetItemString(al_row, "item_no");
    out.size = dw_1.GetItemString(al_row, "item_size");
    out.subno = dw_1.GetItemString(al_row, "item_subno");
    out.name = dw_1.GetItemString(al_row, "item_name");
    out.itemcls = dw_1.GetItemString(al_row, "item_clsno");
    out.stock = gfunc.pub_f_dec2dec(dw_1.GetItemDecimal(al_row, "stock_qty"));
    out.unit = gfunc.pub_f_str2str(dw_1.GetItemString(al_row, "unit_no"));
    out.baseprice = gfunc.pub_f_dec2dec(dw_1.GetItemDecimal(al_row, "base_price"));
    out.pifaprice = gfunc.pub_f_dec2dec(dw_1.GetItemDecimal(al_row, "pifajz_price"));
    out.pifanew = gfunc.pub_f_dec2dec(dw_1.GetItemDecimal(al_row, "pifanew_price"));
    out.discount = gfunc.pub_f_dec2dec(dw_1.GetItemDecimal(al_row, "pifazk_price"));
    out.subname = dw_1.GetItemString(al_row, "item_subname");
    out.prdarea = dw_1.GetItemString(al_row, "product_area");
    out.itemother1 = dw_1.GetItemString(al_row, "item_other1");
    out.itemother2 = dw_1.GetItemString(al_row, "item_other2");
    out.itemother3 = dw_1.GetItemString(al_row, "item_other3");
    // Taken as it stands, without pub_f_dec2dec, so it may be null. writePrices tests it with
    // positive() before dividing by it.
    out.itemnum1 = dw_1.GetItemDecimal(al_row, "item_num1");
    return 1;
}

int sm_w_item_choose::wf_pos_column(host::DataGrid& adw_check, const std::string& as_column, long al_row,
                                    const Value& as_data, const Value& ad_data, const std::string& as_flag,
                                    const Value& adt_data) {
    // The one case that answers -1. A column the caller's grid lacks answers 1 like a written one,
    // so the same list of columns can be offered to grids of different layouts.
    if (al_row < 1) return -1;
    // A column counts as present when its name occurs in the caller's object names.
    const bool present = !as_column.empty() && il_dwstr.find(as_column) != std::string::npos;
    // The letter picks which of the three values is written: S the text, N the number, D the date.
    // The other two are ignored, and another letter writes nothing.
    const std::string kind = upperAscii(as_flag);
    if (!present) return 1;
    if (kind == "S") adw_check.SetItem(al_row, as_column, as_data);
    else if (kind == "N") adw_check.SetItem(al_row, as_column, ad_data);
    else if (kind == "D") adw_check.SetItem(al_row, as_column, adt_data);
    return 1;
}

int sm_w_item_choose::wf_item_choose(const std::string&) {
    // The branch and the customer as the lists show them.
    const std::string ls_branch = entryCode(ddplb_branch.Text());
    const std::string ls_cust = entryCode(ddplb_guest.Text());
    const long ll_rows = dw_1.RowCount();
    if (ll_rows <= 0 || !ldw_data) return -1;
    host::DataGrid& target = *ldw_data;
    const Value today = host::Today();
    const Value noText{std::string()};
    const Value noNumber{Decimal(0)};
    target.SetRedraw(false);
    // Ends the transfer early with redrawing switched on again. Lines written before that point
    // stay in the caller's grid.
    auto refused = [&target] {
        target.SetRedraw(true);
        return -1;
    };
    long written = 0;
    for (long r = 1; r <= ll_rows; ++r) {
        // The loop covers the rows that the filter leaves in view, so a selected row hidden by a
        // search is not transferred.
        if (!dw_1.IsSelected(r)) continue;
        ListRow it;
        wf_getitem(r, it);
        // Already one of the caller's lines (of the same branch where the
        // lines carry one)?
        const std::string objects = lowerAscii(target.Describe("datawindow.objects"));
        std::string expr = "item_no = " + host::ExprLiteral(it.item.str());
        if (objects.find("branch_no") != std::string::npos)
            expr += " and branch_no = " + host::ExprLiteral(ls_branch);
        const long found = target.Find(expr, 1, target.RowCount());
        if (found > 0) {
            // The ini setting decides on repeated items: with "1", also the default when the entry
            // is missing, the operator is asked; with another value the item is added again
            // without a question. Answer 2 is No and skips this row alone.
            const std::string same = host::ProfileString(gvar.initfile, "app_env", "item_same", "1");
            if (same == "1") {
                const int answer = host::MessageBox(
                    gvar.apptitle,
                    "编码为" + it.item.str() + "的商品已存在,是否允许重复选择?" +
                        "\n\n<是> -- 系统接受商品信息当作有效数据;\n<否> -- 不接受当前选择的商品信息.",
                    host::Icon::Question, host::Buttons::YesNo, 2);
                if (answer == 2) continue;
            }
        }
        // The line: the caller's empty last line, else a new one.
        long line = 0;
        // In a grid without item_no the line stays 0. The first wf_pos_column call below then
        // answers -1, and the transfer ends through refused().
        if (il_dwstr.find("item_no") != std::string::npos) {
            const long last = target.RowCount();
            const Value lastItem = last > 0 ? target.GetItemString(last, "item_no") : Value();
            // The first chosen item fills the blank entry line at the end of the caller's grid;
            // after that the last line is no longer blank, so each further item gets a new one.
            if (last > 0 && trimBlankChars(lastItem.str()).empty()) line = last;
            else line = target.InsertRow(0);
            ++il_selectrow;
            showCounts();
            target.SetItem(line, "item_no", it.item);
        }
        // The item's own columns, where the caller's grid has them.
        const struct {
            const char* column;
            Value value;
            const char* kind;
        } plain[] = {
            {"unit_no", it.unit, "S"},
            {"item_name", it.name, "S"},
            {"item_subno", it.subno, "S"},
            {"item_size", it.size, "S"},
            {"cust_id", Value(ls_cust), "S"},
            {"oper_date", today, "D"},
            {"oper_id", Value(gvar.operinfo.operid), "S"},
            {"item_subname", it.subname, "S"},
            {"product_area", it.prdarea, "S"},
            {"item_other1", it.itemother1, "S"},
            {"item_other2", it.itemother2, "S"},
            {"item_other3", it.itemother3, "S"},
        };
        // A date travels in the last argument of wf_pos_column and a text in the fourth, so the
        // value is routed by its kind and the unused arguments get fillers.
        for (const auto& c : plain) {
            const bool date = c.kind[0] == 'D';
            if (wf_pos_column(target, c.column, line, date ? noText : c.value, noNumber, c.kind,
                              date ? c.value : today) == -1)
                return refused();
        }
        if (!writePrices(line, it, ls_branch)) return refused();
        ++written;
    }
    // The caller keeps its empty entry line after the chosen items, as after
    // typing a code, so the next item can be typed at once.
    if (written > 0 && il_dwstr.find("item_no") != std::string::npos &&
        !trimBlankChars(target.GetItemString(target.RowCount(), "item_no").str()).empty())
        target.InsertRow(0);
    target.SetRedraw(true);
    return 1;
}

// Writes the price columns of one line. It answers false when wf_pos_column refuses the line, that
// is for a line below 1; a missing column or a missing price is no failure.
bool sm_w_item_choose::writePrices(long line, const ListRow& r, const std::string& branch) {
    host::DataGrid& target = *ldw_data;
    const Value today = host::Today();
    const Value noText{std::string()};
    // The sales sheet's own columns, and the types whose lines carry a
    // reference retail price.
    const bool salesSheet = is_transno == "SO";
    const bool retail = !is_transno.empty() && std::string("SO").find(upperAscii(is_transno)) != std::string::npos;
    auto number = [&](const char* column, const Value& v) {
        return wf_pos_column(target, column, line, noText, v, "N", today) != -1;
    };
    auto text = [&](const char* column, const Value& v) {
        return wf_pos_column(target, column, line, v, Value(Decimal(0)), "S", today) != -1;
    };
    const Value discount{id_discount};
    if (salesSheet && !number("price", r.baseprice)) return false;
    if (!number("new_price", r.pifaprice)) return false;
    if (!number("discount", discount)) return false;
    if (salesSheet) {
        if (!number("num1", r.itemnum1)) return false;
        // The big-unit quantity of the line's quantity.
        const Value realnum = gfunc.pub_f_dec2dec(target.GetItemDecimal(line, "sale_qnty"));
        // The test also keeps the division from meeting a zero or a null. A quantity of 24 with 12
        // to the big unit gives 2; a null quantity gives a null text.
        if (positive(r.itemnum1)) {
            const Value big = realnum.isNull() ? nullDecimal() : Value(realnum.dec() / r.itemnum1.dec());
            if (!text("other2", maskText(big))) return false;
        }
    }
    // The line price: the customer's price, the customer's discount on the
    // wholesale base price, the wholesale base price, the base price.
    Value chosen;
    // The first price above 0 wins. With no customer price, a customer discount of 0.9 and a
    // wholesale base price of 10, the second candidate gives 9. A null in either factor makes that
    // product null, and the wholesale base price is tried next.
    for (const Value& candidate : {r.pifanew, times(r.discount, r.pifaprice), r.pifaprice, r.baseprice}) {
        if (positive(candidate)) {
            chosen = candidate;
            break;
        }
    }
    // With no positive price at all, real_price, sale_price and base_price are left as they are in
    // the line.
    if (!chosen.isNull()) {
        // sale_price and base_price get the price before the caller's discount, real_price the one
        // after it: 9 with a discount of 0.95 gives a real_price of 8.55.
        const Value real = times(chosen, discount);
        if (!number("real_price", real)) return false;
        if (salesSheet && !text("other3", maskText(real))) return false;
        if (!number("sale_price", chosen)) return false;
        if (!number("base_price", chosen)) return false;
    }
    if (retail) {
        // The reference retail price: the branch's, else the item master's.
        Value salePrice{Decimal(0)};
        if (framework::hasSqlca()) {
            host::Transaction& tx = framework::sqlca();
            Value v;
            if (data::readBranchSalePrice(tx, r.item, Value(branch), v) == 0 && !v.isNull()) salePrice = v;
            // A branch price that is zero, null or could not be read falls back to the item
            // master's price; if that fails too, the price is 0.
            if (salePrice.dec().isZero()) {
                Value m;
                if (data::readItemSalePriceOrZero(tx, r.item, m) == 0 && !m.isNull()) salePrice = m;
                else salePrice = Value(Decimal(0));
            }
        }
        target.SetItem(line, "other4", salePrice);
    }
    return true;
}

// ============================================================================
// Confirming, applying, closing
// ============================================================================

long sm_w_item_choose::cb_ok_clicked() {
    wf_item_choose("add");
    // The close is posted and not called here, so the click event ends before the dialog goes. It
    // follows whatever wf_item_choose answered, so OK with nothing selected closes the dialog as
    // well.
    cb_ok.PostEvent("ue_ok");
    return host::defaultResult();
}

long sm_w_item_choose::cb_apply_clicked() {
    wf_item_choose("add");
    return host::defaultResult();
}

long sm_w_item_choose::cb_cancel_clicked() {
    cb_cancel.PostEvent("ue_cancel");
    return host::defaultResult();
}

long sm_w_item_choose::dw_1_ue_dwkey(long key, unsigned long keyflags) {
    // Enter alone applies the selection.
    if (keyflags == 0 && key == 13) cb_apply.TriggerEvent("clicked");
    return host::defaultResult();
}

// ============================================================================
// Selection
// ============================================================================

void sm_w_item_choose::showCounts() {
    // il_selectrow counts the item lines written to the caller's grid so far, not the rows
    // highlighted at the moment; il_rowcount is the size of the list.
    st_row.SetText("已选：" + std::to_string(il_selectrow) + " 共：" + std::to_string(il_rowcount));
}

// Brings the selection in line with the "select all" box: unchecked clears it, checked selects
// each row in view. Row 0 in SelectRow stands for all rows.
int sm_w_item_choose::wf_item_select() {
    dw_1.SetRedraw(false);
    if (!cbx_all.Checked) {
        dw_1.SelectRow(0, false);
        dw_1.SetRedraw(true);
        return 1;
    }
    const long n = dw_1.RowCount();
    for (long r = 1; r <= n; ++r)
        if (!dw_1.IsSelected(r)) dw_1.SelectRow(r, true);
    dw_1.SetRedraw(true);
    return 1;
}

long sm_w_item_choose::dw_1_clicked(long row) {
    if (row < 1) return 0;
    // A click by hand ends "select all", since the selection may now differ from the whole list.
    cbx_all.SetChecked(false);
    const bool left = host::Pointer().left;
    if (host::KeyDown(host::Key::Shift) && left) {
        // A range from the anchor to the clicked row.
        dw_1.SelectRow(0, false);
        // Without an anchor there is no range: the old selection has been cleared and nothing new
        // is selected.
        if (il_lastclickedrow == 0) return 0;
        dw_1.SetRedraw(false);
        const long step = il_lastclickedrow <= row ? 1 : -1;
        // Runs in either direction and includes both ends. From anchor 7 to row 4 it selects 7, 6,
        // 5 and 4; when both are the same row, that row is selected once and the loop stops.
        for (long r = il_lastclickedrow;; r += step) {
            dw_1.SelectRow(r, true);
            if (r == row) break;
        }
        dw_1.SetRedraw(true);
    } else if (host::KeyDown(host::Key::Control) && left) {
        // One row on or off.
        if (dw_1.IsSelected(row)) {
            dw_1.SelectRow(row, false);
            // Switching a row off also drops the anchor, so a following Shift click has nothing to
            // extend from.
            il_lastclickedrow = 0;
        } else {
            dw_1.SelectRow(row, true);
            il_lastclickedrow = row;
        }
    } else if (left) {
        // A plain click leaves the selection alone. It sets the anchor for a later Shift click and
        // the row from which the navigation buttons step.
        il_lastclickedrow = row;
        il_currentrow = row;
    }
    return 0;
}

long sm_w_item_choose::dw_1_doubleclicked(long row, const std::string& object) {
    // A column title sorts the list.
    if (!object.empty() && lowerAscii(dw_1.Describe(object + ".type")) == "text") {
        // Sorting ends the event here, so a double click on a title does not also toggle a
        // selection.
        dw_1.uf_dwsort(object, row);
        return host::defaultResult();
    }
    // Row 0 (outside the rows) stands for every row, never selected.
    dw_1.SelectRow(row, !dw_1.IsSelected(row));
    return host::defaultResult();
}

long sm_w_item_choose::dw_1_rowfocuschanged(long currentrow) {
    if (currentrow < 1) return host::defaultResult();
    // With the arrow keys a single selection follows the current row.
    if (host::KeyDown(host::Key::Up) || host::KeyDown(host::Key::Down)) {
        // The old selection is cleared first, so moving with the arrow keys does not leave a trail
        // of selected rows.
        dw_1.SelectRow(0, false);
        dw_1.SelectRow(currentrow, true);
    }
    return host::defaultResult();
}

// Called by wf_item_display with the number of rows read, not by the grid for each row.
long sm_w_item_choose::dw_1_retrieverow(long row) {
    st_row.SetText("已选：" + std::to_string(il_selectrow) + " 共：" + std::to_string(row));
    il_rowcount = row;
    return 0;
}

// ============================================================================
// Search
// ============================================================================

long sm_w_item_choose::wf_filter_item(const Value& as_filter, int as_dictflag) {
    if (as_filter.isNull() || as_filter.str().empty()) return 0;
    // An empty text has been turned away above, because filterExpression would answer an empty
    // expression for it and wf_filter_display would wrap that in brackets.
    wf_filter_display(filterExpression(as_filter.str(), as_dictflag == 1));
    return 1;
}

int sm_w_item_choose::wf_filter_display(const std::string& as_filter) {
    dw_1.SetRedraw(false);
    // The brackets around as_filter are needed: a text search is a chain of "or" terms, and
    // without them the display condition would bind to the first term alone.
    if (!cbx_display.Checked) dw_1.SetFilter("(display_flag = \"1\") and (" + as_filter + ")");
    else dw_1.SetFilter(as_filter);
    dw_1.Filter();
    dw_1.SetRedraw(true);
    // The rows in view have changed, so the selection is built again from the box: all of the new
    // rows, or none.
    wf_item_select();
    // Taken after Filter(), so the label shows the number of rows that passed.
    il_rowcount = dw_1.RowCount();
    showCounts();
    return 1;
}

long sm_w_item_choose::em_find_ue_keydow() {
    std::string text = trimBlankChars(em_find.Text());
    // An empty search box means every row, so clearing it and searching again lifts the last
    // search.
    if (text.empty()) text = "*";
    // A dictionary entry replaces the operator's text.
    const std::string dict = gfunc.pub_f_dict_search(text);
    if (dict.empty()) wf_filter_item(Value(text), 0);
    else wf_filter_item(Value(dict), 1);
    return host::defaultResult();
}

long sm_w_item_choose::em_find_modified() {
    const std::string text = trimBlankChars(em_find.Text());
    if (text.find('%') != std::string::npos || text.find('\'') != std::string::npos) {
        host::MessageBox(gvar.apptitle, "系统保留字符不能使用[%和']，请输入输入！", host::Icon::Information,
                         host::Buttons::OK, 1);
        // The whole text is dropped, not just the reserved character, so the next search starts
        // from an empty box.
        em_find.SetText("");
    }
    return host::defaultResult();
}

long sm_w_item_choose::cbx_display_clicked() {
    // The display flag is an argument of the retrieve, so the list is read again for the node last
    // recorded in is_data.
    wf_item_display(is_data);
    return host::defaultResult();
}

long sm_w_item_choose::cb_3_clicked() {
    // "*" becomes "1=1" before the dictionary flag is looked at, so the flag makes no difference
    // here. Rows with another display_flag stay hidden while the box for showing all is unchecked.
    wf_filter_item(Value(std::string("*")), 1);
    return host::defaultResult();
}

// ============================================================================
// Navigation
// ============================================================================

int sm_w_item_choose::wf_cross_page(host::DataWindow& adw_check, int ai_num, bool ab_change) {
    const long rows = adw_check.RowCount();
    if (rows < 1) return -1;
    const bool grid = adw_check.Describe("DataWindow.Processing") == "1";
    // Scrolls to the row and, depending on the Processing value, makes it the single selected row.
    // With ab_change false il_currentrow is kept, so the next relative move starts from the same
    // row as before.
    auto moveTo = [&](long target) {
        adw_check.ScrollToRow(target);
        if (grid) {
            adw_check.SelectRow(0, false);
            adw_check.SelectRow(target, true);
        }
        if (ab_change) il_currentrow = target;
    };
    switch (ai_num) {
    case 1:
        moveTo(1);
        host::Beep(5);
        break;
    case 2:
        // Steps are counted from il_currentrow, not from the grid's own current row. At the first
        // row, and likewise at the last row in case 3, the position stays and a beep tells the
        // operator.
        if (il_currentrow > 1) moveTo(il_currentrow - 1);
        else host::Beep(5);
        break;
    case 3:
        if (il_currentrow < rows) moveTo(il_currentrow + 1);
        else host::Beep(5);
        break;
    case 4:
        moveTo(rows);
        host::Beep(5);
        break;
    default:
        break;
    }
    return 1;
}

}  // namespace item_chooser
