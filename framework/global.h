// The global variables object `gvar` (class pub_u_global): the application's
// names, the signed-in operator and the settings that every window reads.
//
// Filled in two steps: loadSettings() reads the initialisation file (section
// app_env) and the system variables table; login() puts the operator in.
#pragma once

#include <string>

#include "framework/structures.h"
#include "host/transaction.h"

namespace framework {

struct pub_u_global {
    std::string appname = "商业管理系统";
    std::string apptitle = "商业管理系统";  // title of message boxes
    std::string initfile;                    // path of the initialisation file
    std::string appdir;                      // the application's directory
    std::string numbermask = "0.0000";       // quantities written as text
    std::string moneymask = "#,##0.00";      // money amounts shown and written as text
    std::string g_branch_no;                 // the operator's branch
    int gl_itm_cls_nolen = 2;                // characters per level of an item class code
    int query_day = 30;                      // default span of queries in days
    int order_valid_day = 30;                // days a new order stays valid
    bool stock_check = false;                // stock check of sales lines
    bool pay_atonce = false;                 // offer collection after a sale's approval
    std::string admin_oper_id = "6616";      // the administrator of the pick-up bill module
    pub_s_operinfo operinfo;                 // the signed-in operator

    // Back to the built-in defaults (tests).
    void reset() { *this = pub_u_global(); }
};

// The one global variables object.
extern pub_u_global gvar;

// Reads the settings into gvar: keys of section "app_env" of the
// initialisation file (GBK on disk) and, where the system variables table
// holds the same setting, its value (the table wins; a missing table or row
// keeps the file's or the default value). Keys and variables:
//   appname, apptitle, appdir, numbermask, moneymask, itm_cls_nolen,
//   query_day, order_valid_day, stock_check ("1"/"Y"/"YES"/"TRUE" on),
//   pay_atonce (same), admin_oper_id (the operator code that the pick-up bill
//   module treats as its administrator).
// `initfile` may be empty (no file). Answers 1; the transaction may be null
// (file only).
int loadSettings(host::Transaction* tx, const std::string& initfile);

// Whether an operator code is the administrator's (admin_oper_id): he needs
// no grants in the pick-up bill module, alone may edit them, and is never
// listed among the operators to grant. Blanks around either code do not count.
bool isAdministrator(const std::string& operId);

// Text of a boolean setting as it is stored ("1"/"0").
bool settingIsOn(const std::string& text);

// A sheet's warning: a message box titled with the application title, with
// the exclamation icon and the OK button.
void warn(const std::string& message);

}  // namespace framework
