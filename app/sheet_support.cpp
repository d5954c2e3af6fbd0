/*
 * Recognises two framework user objects by dynamic_cast and joins a grid's marks into one stamp
 * text, empty for other grids.
 */
#include "app/sheet_support.h"

#include "framework/toolbar.h"
#include "framework/uo_dw.h"

namespace app {

bool isSheetToolbar(const host::Control& c) { return dynamic_cast<const framework::uo_sheet_toolbar*>(&c) != nullptr; }

std::string sheetStamp(const host::DataWindow& dw) {
    auto* u = dynamic_cast<const framework::uo_dw*>(&dw);
    if (!u) return {};
    // The approval stamp first, then the others (paid marks).
    std::string out = u->markText("2");
    for (const auto& [code, text] : u->marks()) {
        // Code 2 already leads the text, so it is skipped here.
        if (code == "2" || text.empty()) continue;
        if (!out.empty()) out += "  ";
        out += text;
    }
    return out;
}

}  // namespace app
