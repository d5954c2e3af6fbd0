// Built-in scenario steps: the operator's keys, clicks and choices.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "host/controls.h"
#include "host/datawindow.h"
#include "host/ini.h"
#include "host/message.h"
#include "host/window.h"
#include "tests/scenario/steps.h"

namespace scenario {

using host::text::lowerAscii;

// Plays the operator's part: typing, clicking, choosing, moving about and holding keys. A handler
// finds its control by path, uses dynamic_cast to learn its kind and calls the matching Operator
// method, with rows, columns and tree paths resolved by rowOf, columnOf and treeItem. A control of
// the wrong kind ends in StepError, as do the refusals that a step tests for. Most steps act on a
// control at once, whereas "key" only changes the keyboard state that later steps run under.
void registerOperatorSteps() {
    addCommand("type", [](Context& ctx, const Step& s) {
        need(s, 2, "type CONTROL TEXT | type GRID [ROW] COLUMN TEXT");
        host::Control& c = ctx.control(s.args[0]);
        if (auto* dw = asGrid(c)) {
            long row;
            std::string col;
            // Four arguments include a row, three do not: type orders 2 qty 5 goes to row 2, type
            // orders qty 5 to the current row.
            if (s.args.size() >= 4) {
                row = rowOf(*dw, s.args[1]);
                col = s.args[2];
            } else {
                need(s, 3, "type GRID [ROW] COLUMN TEXT");
                // Row 1 stands in when the grid has no current row.
                row = dw->GetRow() > 0 ? dw->GetRow() : 1;
                col = s.args[1];
            }
            // Typing into a grid puts the keyboard focus there first.
            if (!dw->HasFocus() && dw->parent() && dw->SetFocus() != 1)
                throw StepError("the focus cannot move to " + dw->ClassName());
            // The cell must become current first, because OperatorType takes only the text and no
            // cell. Unlike "goto", which accepts any result that is not negative, this step
            // insists on 1.
            int r = dw->OperatorSetCell(row, columnOf(*dw, col));
            if (r != 1) throw StepError("cannot move to row " + std::to_string(row) + " column " + col + " of " + dw->ClassName());
            // The text is the last argument in both forms, with or without a row.
            if (dw->OperatorType(s.args.back()) < 0)
                throw StepError("the cell " + col + " of " + dw->ClassName() + " cannot be edited");
            return;
        }
        // Starts as a refusal; the branch for the control's kind replaces it, and a control that
        // takes no typing throws instead.
        long r = -1;
        if (auto* e = dynamic_cast<host::SingleLineEdit*>(&c)) r = e->OperatorType(s.args[1]);
        else if (auto* m = dynamic_cast<host::EditMask*>(&c)) r = m->OperatorType(s.args[1]);
        else if (auto* l = dynamic_cast<host::DropDownListBox*>(&c)) r = l->OperatorType(s.args[1]);
        else throw StepError(s.args[0] + " (" + c.kind() + ") does not take typing");
        if (r < 0) throw StepError(s.args[0] + " refused the text \"" + s.args[1] + "\"");
    });

    addCommand("enter", [](Context& ctx, const Step& s) {
        host::Window& w = ctx.window();
        // Without an argument the focused control receives the key, and there may be none.
        host::Control* c = s.args.empty() ? w.focused() : &ctx.control(s.args[0]);
        if (c) {
            if (auto* dw = asGrid(*c)) {
                dw->OperatorEnter();  // a rejected value shows through boxes and cells
                return;
            }
            if (auto* b = dynamic_cast<host::CommandButton*>(c)) {
                // A button that is hidden or disabled cannot be pressed with Enter, just as it
                // cannot be clicked.
                requireUsable(*b, b->ClassName());
                b->OperatorClick();
                return;
            }
        }
        // Reached when nothing has the focus or the control is neither a grid nor a button, such
        // as an edit field. Enter then goes to the first button marked Default, in the order of
        // controls().
        for (host::Control* x : w.controls())
            if (auto* b = dynamic_cast<host::CommandButton*>(x); b && b->Default) {
                b->OperatorClick();
                return;
            }
        throw StepError("Enter: no grid has the focus and the window has no default button");
    });

    addCommand("escape", [](Context& ctx, const Step& s) {
        // Escape in a grid drops its pending edit, a refused one too.
        if (!s.args.empty()) {
            grid(ctx, s.args[0]).OperatorEscape();
            return;
        }
        // Without an argument the focus plays no part: the first button marked Cancel is clicked,
        // even if a grid has the focus.
        for (host::Control* x : ctx.window().controls())
            if (auto* b = dynamic_cast<host::CommandButton*>(x); b && b->Cancel) {
                b->OperatorClick();
                return;
            }
        throw StepError("Escape: the window has no cancel button");
    });

    addCommand("tab", [](Context& ctx, const Step& s) {
        need(s, 1, "tab GRID");
        grid(ctx, s.args[0]).OperatorTab();
    });

    addCommand("goto", [](Context& ctx, const Step& s) {
        need(s, 3, "goto GRID ROW COLUMN");
        host::DataGrid& dw = grid(ctx, s.args[0]);
        // A negative answer means the grid refused the move; 0 is accepted.
        if (dw.OperatorSetCell(rowOf(dw, s.args[1]), columnOf(dw, s.args[2])) < 0)
            throw StepError("cannot move to row " + s.args[1] + " column " + s.args[2]);
    });

    addCommand("click", [](Context& ctx, const Step& s) {
        need(s, 1, "click CONTROL | click GRID ROW [OBJECT]");
        host::Control& c = ctx.control(s.args[0]);
        // Checked before the kind of control is known, so a hidden or disabled grid or tree is
        // refused like a button.
        requireUsable(c, s.args[0]);
        long r = -1;
        if (auto* dw = asGrid(c)) {
            // The second argument is demanded only here and for trees, since the other kinds need
            // just the control.
            need(s, 2, "click GRID ROW [OBJECT]");
            r = dw->OperatorClick(rowOf(*dw, s.args[1]), s.args.size() > 2 ? s.args[2] : "");
        } else if (auto* b = dynamic_cast<host::CommandButton*>(&c)) r = b->OperatorClick();
        else if (auto* cb = dynamic_cast<host::CheckBox*>(&c)) r = cb->OperatorClick();
        else if (auto* rb = dynamic_cast<host::RadioButton*>(&c)) r = rb->OperatorClick();
        else if (auto* st = dynamic_cast<host::StaticText*>(&c)) r = st->OperatorClick();
        else if (auto* p = dynamic_cast<host::Picture*>(&c)) r = p->OperatorClick();
        else if (auto* tv = dynamic_cast<host::TreeView*>(&c)) {
            need(s, 2, "click TREE PATH");
            // treeItem expands the ancestors on the way, so an item inside closed branches can be
            // selected by its path.
            r = tv->OperatorSelect(treeItem(*tv, s.args[1]));
        } else throw StepError(s.args[0] + " (" + c.kind() + ") cannot be clicked");
        (void)r;  // the event's own answer
    });

    addCommand("doubleclick", [](Context& ctx, const Step& s) {
        need(s, 2, "doubleclick GRID ROW [OBJECT] | doubleclick TREE PATH");
        host::Control& c = ctx.control(s.args[0]);
        // As with "click", a missing OBJECT is passed as an empty text. The result of the event is
        // not examined.
        if (auto* dw = asGrid(c)) dw->OperatorDoubleClick(rowOf(*dw, s.args[1]), s.args.size() > 2 ? s.args[2] : "");
        else if (auto* tv = dynamic_cast<host::TreeView*>(&c)) tv->OperatorDoubleClick(treeItem(*tv, s.args[1]));
        else throw StepError(s.args[0] + " (" + c.kind() + ") cannot be double-clicked");
    });

    addCommand("button", [](Context& ctx, const Step& s) {
        need(s, 3, "button GRID ROW BUTTON");
        host::DataGrid& dw = grid(ctx, s.args[0]);
        // The step names the row before the button, while the call takes the button first.
        dw.OperatorClickButton(s.args[2], rowOf(dw, s.args[1]));
    });

    addCommand("dropdown", [](Context& ctx, const Step& s) {
        need(s, 4, "dropdown GRID ROW COLUMN VALUE");
        host::DataGrid& dw = grid(ctx, s.args[0]);
        // The column is passed on as written, without columnOf.
        if (dw.OperatorSelectDropDown(rowOf(dw, s.args[1]), s.args[2], s.args[3]) < 0)
            throw StepError("cannot pick \"" + s.args[3] + "\" in " + s.args[2]);
    });

    addCommand("select", [](Context& ctx, const Step& s) {
        need(s, 2, "select CONTROL ITEM");
        host::Control& c = ctx.control(s.args[0]);
        const std::string& item = s.args[1];
        long r = -1;
        if (auto* dw = asGrid(c)) {
            r = dw->OperatorClick(rowOf(*dw, item), "");
            // The click's own result does not decide; the step succeeds if the wanted row is
            // current afterwards. The row is worked out again, so "last" means the last row after
            // the click.
            if (dw->GetRow() != rowOf(*dw, item)) throw StepError("the grid did not move to row " + item);
            return;
        }
        if (auto* l = dynamic_cast<host::DropDownListBox*>(&c)) {
            // Three readings of the item are tried in turn: its exact text, its position counted
            // from 1, and FindItem. An entry whose text is "3" therefore wins over the third
            // entry.
            int idx = 0;
            for (int i = 1; i <= l->TotalItems() && !idx; ++i)
                if (l->ItemText(i) == item) idx = i;
            long n = 0;
            if (!idx && isNumber(item, n)) idx = static_cast<int>(n);
            if (!idx) idx = l->FindItem(item, 0);
            // 0 is the mark for not found, since list positions start at 1. It also catches a
            // number of 0 or below given by the step.
            if (idx <= 0) throw StepError("the list " + s.args[0] + " has no item \"" + item + "\"");
            r = l->OperatorSelect(idx);
        } else if (auto* tv = dynamic_cast<host::TreeView*>(&c)) {
            r = tv->OperatorSelect(treeItem(*tv, item));
        } else if (auto* tab = dynamic_cast<host::Tab*>(&c)) {
            int idx = 0;
            // A page matches by class name, ignoring case, or by its exact text. The vector counts
            // from 0 and tab numbers from 1, so the first page gives 1.
            for (std::size_t i = 0; i < tab->pages().size(); ++i)
                if (lowerAscii(tab->pages()[i]->ClassName()) == lowerAscii(item) || tab->pages()[i]->Text() == item)
                    idx = static_cast<int>(i) + 1;
            long n = 0;
            if (!idx && isNumber(item, n)) idx = static_cast<int>(n);
            r = tab->OperatorSelectTab(idx);
        } else {
            throw StepError(s.args[0] + " (" + c.kind() + ") has nothing to select");
        }
        // Shared verdict for lists, trees and tabs; the grid branch has returned before this.
        if (r < 0) throw StepError(s.args[0] + " refused the selection \"" + item + "\"");
    });

    addCommand("expand", [](Context& ctx, const Step& s) {
        need(s, 2, "expand TREE PATH");
        auto& tv = ctx.control<host::TreeView>(s.args[0], "a tree view");
        // treeItem opens only the ancestors, so the item itself still has to be expanded.
        tv.OperatorExpand(treeItem(tv, s.args[1]));
    });
    addCommand("collapse", [](Context& ctx, const Step& s) {
        need(s, 2, "collapse TREE PATH");
        auto& tv = ctx.control<host::TreeView>(s.args[0], "a tree view");
        // Looking up the item expands its ancestors, and they stay open after the item is
        // collapsed.
        tv.OperatorCollapse(treeItem(tv, s.args[1]));
    });

    // Makes the handlers of both steps; on is captured by value because the handler outlives this
    // call.
    auto setCheck = [](bool on) {
        return [on](Context& ctx, const Step& s) {
            need(s, 1, on ? "check CONTROL" : "uncheck CONTROL");
            host::Control& c = ctx.control(s.args[0]);
            requireUsable(c, s.args[0]);
            if (auto* cb = dynamic_cast<host::CheckBox*>(&c)) {
                // A click toggles the box, so it is made only when the state differs. A box that
                // is already right gets no click and hence no event.
                if (cb->Checked != on) cb->OperatorClick();
            } else if (auto* rb = dynamic_cast<host::RadioButton*>(&c); rb && on) {
                // A radio button is clicked even if it is already on. It cannot be switched off by
                // itself, so "uncheck" on one ends in the error below.
                rb->OperatorClick();
            } else {
                throw StepError(s.args[0] + " (" + c.kind() + ") cannot be " + (on ? "checked" : "unchecked"));
            }
        };
    };
    addCommand("check", setCheck(true));
    addCommand("uncheck", setCheck(false));

    addCommand("date", [](Context& ctx, const Step& s) {
        need(s, 2, "date PICKER yyyy-mm-dd");
        auto& dp = ctx.control<host::DatePicker>(s.args[0], "a date picker");
        // The text is read through the date mask, and a null value means it is not a date in that
        // form.
        host::Value v = host::EditMaskData("yyyy-mm-dd", host::MaskType::Date, s.args[1]);
        if (v.isNull()) throw StepError("not a date: " + s.args[1]);
        if (dp.OperatorSetValue(v.date()) < 0) throw StepError(s.args[0] + " refused the date");
    });


    // The key keeps its state until another step changes it, so a held key such as shift affects
    // the steps that follow and needs its own "up".
    addPrep("key", [](Context& ctx, const Step& s) {
        need(s, 2, "key NAME down|up");
        // The names are in lower case because the lookup lowers the step's word. "control" and
        // "ctrl" mean the same key.
        static const std::map<std::string, host::Key> keys = {
            {"enter", host::Key::Enter}, {"escape", host::Key::Escape}, {"tab", host::Key::Tab},
            {"shift", host::Key::Shift}, {"control", host::Key::Control}, {"ctrl", host::Key::Control},
            {"alt", host::Key::Alt}, {"delete", host::Key::Delete}, {"insert", host::Key::Insert},
            {"f1", host::Key::F1}, {"f2", host::Key::F2}, {"f3", host::Key::F3}, {"f4", host::Key::F4},
            {"f5", host::Key::F5}, {"up", host::Key::Up}, {"down", host::Key::Down}};
        auto it = keys.find(lowerAscii(s.args[0]));
        if (it == keys.end()) throw StepError("unknown key " + s.args[0]);
        // Any second word other than "down" releases the key.
        host::setKeyDown(it->second, lowerAscii(s.args[1]) == "down");
    });

}

}  // namespace scenario
