#include "framework/global.h"

#include <cerrno>
#include <cstdlib>

#include "data/system_reads.h"
#include "framework/tables.h"
#include "host/ini.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

pub_u_global gvar;

namespace {

using host::text::trimSpace;
using host::text::upperAscii;

// A whole number within [lo, hi]; a text that is not one, or one out of
// that range, is no value at all, so the setting keeps its default.
bool readInt(const std::string& text, int lo, int hi, int& out) {
    std::string t = trimSpace(text);
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// One setting from its sources; answers whether any source had it.
bool setting(host::Transaction* tx, const std::string& initfile, const std::string& key, std::string& out) {
    bool found = false;
    if (!initfile.empty()) {
        std::string v = host::ProfileString(initfile, "app_env", key, "\x01");
        if (v != "\x01") {
            out = v;
            found = true;
        }
    }
    if (tx && tx->connected()) {
        host::Value v;
        if (data::readSystemVariable(*tx, host::Value(key), v) == 0 &&
            !v.isNull()) {
            out = trimSpace(v.str());
            found = true;
        }
        // A failed read of a missing table must not leave the unit broken.
        if (tx->SQLCode < 0) tx->rollback();
    }
    return found;
}

}  // namespace

void warn(const std::string& message) {
    host::MessageBox(gvar.apptitle, message, host::Icon::Exclamation, host::Buttons::OK, 1);
}

bool isAdministrator(const std::string& operId) {
    return !gvar.admin_oper_id.empty() && trimSpace(operId) == trimSpace(gvar.admin_oper_id);
}

bool settingIsOn(const std::string& text) {
    std::string t = upperAscii(trimSpace(text));
    return t == "1" || t == "Y" || t == "YES" || t == "TRUE" || t == "ON";
}

int loadSettings(host::Transaction* tx, const std::string& initfile) {
    gvar.initfile = initfile;
    std::string v;
    if (setting(tx, initfile, "appname", v) && !v.empty()) gvar.appname = v;
    if (setting(tx, initfile, "apptitle", v) && !v.empty()) gvar.apptitle = v;
    host::SetApplicationTitle(gvar.apptitle);
    if (setting(tx, initfile, "appdir", v)) gvar.appdir = v;
    if (setting(tx, initfile, "numbermask", v) && !v.empty()) gvar.numbermask = v;
    if (setting(tx, initfile, "moneymask", v) && !v.empty()) gvar.moneymask = v;
    int n = 0;
    // A class code level has a few characters; spans of days stay within
    // ten years, so that date arithmetic on them cannot run off the calendar.
    if (setting(tx, initfile, "itm_cls_nolen", v) && readInt(v, 1, 10, n)) gvar.gl_itm_cls_nolen = n;
    if (setting(tx, initfile, "query_day", v) && readInt(v, 0, 3660, n)) gvar.query_day = n;
    if (setting(tx, initfile, "order_valid_day", v) && readInt(v, 0, 3660, n)) gvar.order_valid_day = n;
    if (setting(tx, initfile, "stock_check", v)) gvar.stock_check = settingIsOn(v);
    if (setting(tx, initfile, "pay_atonce", v)) gvar.pay_atonce = settingIsOn(v);
    if (setting(tx, initfile, "admin_oper_id", v) && !trimSpace(v).empty()) gvar.admin_oper_id = trimSpace(v);
    return 1;
}

}  // namespace framework
