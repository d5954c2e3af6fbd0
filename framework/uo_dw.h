// The framework's grid class uo_dw: a host DataWindow with the stamps a
// sheet shows ("已审核", "全部付款" ...), the display masks of the global
// settings, and the code-triggered item entry ue_itemchanged.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/datawindow.h"

namespace framework {

class uo_dw : public host::DataWindow {
public:
    explicit uo_dw(std::string name = {});

    // Shows (true) or removes (false) the stamp of a kind: "2" the
    // approval stamp, "1" the paid stamp, any other code a stamp of its
    // own. A second call with true replaces the text. Answers 1.
    int uf_mark(bool show, const std::string& text, const std::string& code);
    int uf_paid_mark(bool show, const std::string& text, const std::string& code);
    // The stamp shown for a code ("" when none) and every stamp shown.
    std::string markText(const std::string& code) const;
    const std::map<std::string, std::string>& marks() const { return marks_; }

    // Applies gvar.moneymask to the columns and computed fields tagged
    // "money" or "calc_money" and gvar.numbermask to those tagged "qty" or
    // "number". Answers the number of objects changed.
    int uf_display_mask();
    // Reads the names of the grid's objects into is_objects. Answers their
    // number.
    int uf_getobjects();
    std::vector<std::string> is_objects;
    // Marks the labels of the required columns (tag "nn") so that the
    // operator sees which values a sheet needs. Answers the number marked.
    int uf_changeform();

    // Raises ue_itemchanged(row, column, data): the line entry done by
    // code. Answers the event's result.
    long uf_itemchanged(long row, const std::string& column, const std::string& data);

    // Whether the definition has a column (or computed field) of that name.
    bool hasColumn(const std::string& name) const;
    bool hasObject(const std::string& name) const;
    // The update table of the definition, lower case ("" when none).
    std::string updateTable() const;

    // The last database error the grid met (its dberror event records it
    // and answers 1, so that the caller shows one message of its own).
    long il_dberror_code = 0;
    std::string is_dberror_text;

private:
    std::map<std::string, std::string> marks_;
};

}  // namespace framework
