// Small windows of the runner's own scenarios: they use only the window
// host and the transaction object, so that the runner's steps are tested
// without any business window.
#include <memory>

#include "host/text.h"
#include "db/sqlca.h"
#include "host/controls.h"
#include "host/window.h"
#include "tests/scenario/scenario.h"

namespace scenario {

namespace {


// A modal chooser: answers "OK:<parameter>/<text typed>" or "" (cancel).
class scn_w_pick : public host::Window {
public:
    host::SingleLineEdit sle_text{"sle_text"};
    host::CommandButton cb_ok{"cb_ok", "确定"};
    host::CommandButton cb_cancel{"cb_cancel", "取消"};
    // Kept from open() on, because the Message's StringParm is shared and later calls may
    // overwrite it.
    std::string parm;

    scn_w_pick() : host::Window("scn_w_pick") {
        Type = host::WindowType::Response;
        Title = "选择";
        cb_ok.Default = true;
        cb_cancel.Cancel = true;
        add(sle_text);
        add(cb_ok);
        add(cb_cancel);
        cb_ok.on("clicked", [this](const host::Values&) {
            // An empty text is refused and the dialog stays open, so the answer "" can only mean
            // cancel.
            if (sle_text.Text().empty()) {
                host::MessageBox("选择", "请输入内容", host::Icon::Exclamation);
                return host::Value(0);
            }
            // Opened with "A" and "x" typed, the answer is "OK:A/x".
            host::CloseWithReturn(this, host::Parm("OK:" + parm + "/" + sle_text.Text()));
            return host::Value(0);
        });
        cb_cancel.on("clicked", [this](const host::Values&) {
            host::CloseWithReturn(this, host::Parm(""));
            return host::Value(0);
        });
    }
    long open() override {
        parm = host::Message().StringParm;
        return 0;
    }
};

// A sheet with one control of each common kind.
class scn_w_demo : public host::Window {
public:
    host::SingleLineEdit sle_name{"sle_name"};
    host::CommandButton cb_greet{"cb_greet", "问候"};
    host::CommandButton cb_delete{"cb_delete", "删除"};
    host::CommandButton cb_choose{"cb_choose", "选择"};
    host::CommandButton cb_addcls{"cb_addcls", "新增类别"};
    host::StaticText st_result{"st_result"};
    host::TreeView tv_class{"tv_class"};
    host::DropDownListBox ddlb_branch{"ddlb_branch"};
    host::GroupBox gb_kind{"gb_kind", "类型"};
    host::RadioButton rb_supplier{"rb_supplier", "供应商"};
    host::RadioButton rb_customer{"rb_customer", "客户"};
    host::CheckBox cbx_all{"cbx_all", "全部"};
    host::EditMask em_date{"em_date", "yyyy-mm-dd", host::MaskType::Date};

    scn_w_demo() : host::Window("scn_w_demo") {
        Title = "演示";
        for (host::Control* c : std::initializer_list<host::Control*>{
                 &sle_name, &cb_greet, &cb_delete, &cb_choose, &cb_addcls, &st_result, &tv_class, &ddlb_branch,
                 &gb_kind, &rb_supplier, &rb_customer, &cbx_all, &em_date})
            add(*c);
        gb_kind.add(rb_supplier);
        gb_kind.add(rb_customer);
        rb_supplier.SetChecked(true);
        // Set before open() adds the branches.
        ddlb_branch.Sorted = true;
        // Stays disabled until the modified event of sle_name finds a text, so no class is saved
        // without a name.
        cb_addcls.SetEnabled(false);

        cb_greet.on("clicked", [this](const host::Values&) {
            host::MessageBox("问候", "你好," + sle_name.Text());
            return host::Value(0);
        });
        cb_delete.on("clicked", [this](const host::Values&) {
            // Button 2 (no) is the default; only the answer 1 counts as yes.
            int a = host::MessageBox("确认", "确定删除吗?", host::Icon::Question, host::Buttons::YesNo, 2);
            st_result.SetText(a == 1 ? "已删除" : "未删除");
            return host::Value(0);
        });
        cb_choose.on("clicked", [this](const host::Values&) {
            // A mark put in beforehand: if neither the opening nor the chooser wrote StringParm,
            // st_result would show "unchanged".
            host::Message().StringParm = "unchanged";
            // The chooser is a response window, so this call comes back after it has closed and
            // StringParm then holds its answer.
            host::OpenWithParm("scn_w_pick", host::Parm(sle_name.Text()));
            st_result.SetText(host::Message().StringParm);
            return host::Value(0);
        });
        sle_name.on("modified", [this](const host::Values&) {
            cb_addcls.SetEnabled(!sle_name.Text().empty());
            // Posted, not triggered: the event waits until this handler is done, so st_result ends
            // as "modified, posted". Run at once, its text would be overwritten by the next line.
            PostEvent("ue_after_name");
            st_result.SetText("modified");
            return host::Value(0);
        });
        declare("ue_after_name");
        on("ue_after_name", [this](const host::Values&) {
            st_result.SetText(st_result.Text() + ", posted");
            return host::Value(0);
        });
        cb_addcls.on("clicked", [this](const host::Values&) {
            auto& tx = db::sqlca();
            // The code is fixed; with two characters and item_flag '0' it is a top-level class for
            // loadClasses, but the tree shows it only when it is loaded again.
            tx.execute("insert into bi_t_item_cls (item_clsno, item_flag, item_clsname) values ('99', '0', ?)",
                       {host::Value(sle_name.Text())});
            if (tx.SQLCode != 0) {
                // Copied before the rollback, which may change SQLErrText. The rollback in turn
                // comes before the message, so that no transaction stays open while the box waits.
                std::string err = tx.SQLErrText;
                tx.rollback();
                host::MessageBox("错误", "保存失败: " + err, host::Icon::StopSign);
                return host::Value(0);
            }
            tx.commit();
            host::MessageBox("提示", "保存成功");
            return host::Value(0);
        });
        // Fills a branch when it is asked for: the item's Data holds its class code, and
        // loadClasses adds the next level under the same handle.
        tv_class.on("itempopulate", [this](const host::Values& a) {
            long h = a.at(0).lng();
            host::TreeViewItem it;
            tv_class.GetItem(h, it);
            loadClasses(h, host::text::trimPadding(it.Data.str()));
            return host::Value(0);
        });
        tv_class.on("selectionchanged", [this](const host::Values& a) {
            host::TreeViewItem it;
            // The second argument is the newly selected item.
            tv_class.GetItem(a.at(1).lng(), it);
            st_result.SetText(it.Label + " " + host::text::trimPadding(it.Data.str()));
            return host::Value(0);
        });
        ddlb_branch.on("selectionchanged", [this](const host::Values&) {
            st_result.SetText("branch " + ddlb_branch.Text());
            return host::Value(0);
        });
        rb_customer.on("clicked", [this](const host::Values&) {
            st_result.SetText("customer");
            return host::Value(0);
        });
    }

    // Takes the parameter into the title, then fills the top level of the tree (handle 0, code "")
    // and the branch list. Deeper levels wait for itempopulate.
    long open() override {
        std::string parm = host::Message().StringParm;
        SetTitle(parm.empty() ? "演示" : "演示 " + parm);
        loadClasses(0, "");
        auto rs = db::sqlca().query("select branch_name from bi_t_branch_info", {});
        while (rs && rs->next() == 1) ddlb_branch.AddItem(host::text::trimPadding(rs->get(0).str()));
        // The result set is let go before the rollback ends the transaction it reads from.
        rs.reset();
        db::sqlca().rollback();
        sle_name.SetFocus();
        return 0;
    }

    // Classes one level below a code ("" the top level); each may have more.
    void loadClasses(long parent, const std::string& code) {
        // Each level adds two characters: below "01" a code must have four and begin with "01", so
        // 0102 is taken, 010203 is too deep and 0201 belongs elsewhere. For "" the length is 2.
        std::size_t len = code.size() + 2;
        auto rs = db::sqlca().query(
            "select item_clsno, item_clsname from bi_t_item_cls where item_flag = '0' order by item_clsno", {});
        while (rs && rs->next() == 1) {
            std::string no = host::text::trimPadding(rs->get(0).str());
            if (no.size() != len || no.compare(0, code.size(), code) != 0) continue;
            host::TreeViewItem it;
            it.Label = host::text::trimPadding(rs->get(1).str());
            it.Data = host::Value(no);
            // Set without looking whether there are any: a class without subclasses can be
            // expanded too and then simply gets no items.
            it.Children = true;
            tv_class.InsertItemLast(parent, it);
        }
        rs.reset();
        db::sqlca().rollback();
    }
};

}  // namespace

// Windows are opened by these names; cb_choose relies on "scn_w_pick" being registered.
void registerDemoWindows() {
    host::WindowRegistry::add<scn_w_demo>("scn_w_demo");
    host::WindowRegistry::add<scn_w_pick>("scn_w_pick");
}

}  // namespace scenario
