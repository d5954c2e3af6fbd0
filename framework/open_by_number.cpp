#include "framework/open_by_number.h"

#include "data/system_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/windows.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/window.h"

namespace framework {

std::string sheetOpenParameter(const std::string& sheetNo, const std::string& parm) {
    if (parm.empty()) return sheetNo;
    return sheetNo + "/" + parm.substr(0, parm.find('/'));
}

int wf_open_sheet(const std::string& sheetNo, bool tellLookupFailure) {
    auto dataError = [&] {
        if (tellLookupFailure) host::MessageBox(gvar.apptitle, "数据错误");
        return 0;
    };
    if (!hasSqlca()) return dataError();
    // The sheet type code: the first two characters after the blanks.
    const std::string sheetId = host::text::trimSpace(sheetNo).substr(0, 2);
    host::Value windowClass, parm;
    if (data::readSheetWindow(sqlca(), sheetId, windowClass, parm) != 0) return dataError();
    const std::string cls = windowClass.isNull() ? std::string() : host::text::trimSpace(windowClass.str());
    if (cls.empty()) {
        host::MessageBox(gvar.apptitle, "当前帐款数据没有明细单据(如期初帐款单), 不能打开!");
        return 0;
    }
    // Only a class the host has registered is opened: the table's text
    // never names code to run.
    if (!host::WindowRegistry::has(cls)) return dataError();
    const std::string p = parm.isNull() ? std::string() : parm.str();
    host::Window* opened = nullptr;
    if (openSheet(cls, sheetOpenParameter(sheetNo, p), &opened) != 1) return 0;
    // A document that could not be loaded has been told already ("单据[...]
    // 不存在！"); its window, empty and closed to entry, does not stay.
    if (!host::IsOpenWindow(opened)) return 0;
    auto* sheet = dynamic_cast<pub_w_sheetno_input*>(opened);
    if (sheet && sheet->loadFailed()) {
        host::Close(sheet);
        return 0;
    }
    return 1;
}

}  // namespace framework
