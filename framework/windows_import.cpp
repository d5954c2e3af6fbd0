#include "framework/windows.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/master_reads.h"
#include "data/sheet_reads.h"
#include "data/system_reads.h"
#include "db/unit_of_work.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/line_rules.h"
#include "framework/tables.h"
#include "framework/windows_internal.h"
#include "host/format.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

using namespace windows_internal;

namespace {

using host::text::lowerAscii;
using host::text::upperAscii;
using host::text::trimSpace;
using host::text::trimSpaceRight;

// The largest import file read: a line file of items, not a data dump.
constexpr std::uintmax_t kMaxImportBytes = 16u << 20;

// One line of an import file as the closing message quotes it.
std::string shortLine(const std::string& line) {
    if (line.size() <= 60) return line;
    std::size_t cut = 60;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return line.substr(0, cut) + "……";
}

// Reads an import file as UTF-8 text (GBK converted, a UTF-8 mark
// dropped). Only a regular file of a sane size that holds text is read;
// anything else is refused with a message.
bool readImportFile(const std::string& file, std::string& text) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        box("不能打开文件[" + file + "]！", host::Icon::StopSign);
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        box("[" + file + "]不是文件，不能导入！", host::Icon::StopSign);
        return false;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxImportBytes) {
        box("文件[" + file + "]太大，不能导入（最大" + std::to_string(kMaxImportBytes >> 20) + "MB）！",
            host::Icon::StopSign);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        box("不能打开文件[" + file + "]！", host::Icon::StopSign);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    // Text files hold no NUL and no control characters but tab and line ends.
    const bool binary = std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\r' && u != '\n' && u != 0x1A;
    });
    if (binary) {
        box("文件[" + file + "]不是文本文件，不能导入！", host::Icon::StopSign);
        return false;
    }
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text = text.substr(3);
    else
        text = host::gbkToUtf8(text);
    return true;
}

}  // namespace

// --- import -------------------------------------------------------------------------------------------------------

long pub_w_sheetno_input::wf_import(const std::string& fileName) {
    if (ib_refused) return -1;
    // Approved here or, meanwhile, at another workstation.
    if (refuseApproved("单据已审核，不能导入！")) return -1;
    std::string file = fileName;
    if (file.empty())
        file = host::ui().chooseFile(host::FileMode::Open, "选择导入文件",
                                     "文本文件 (*.txt;*.csv),*.txt;*.csv", "");
    if (file.empty()) return -1;
    std::string text;
    if (!readImportFile(file, text)) return -1;

    std::vector<std::string> lines = split(text, '\n');
    long taken = 0, lineNo = 0, total = 0;
    std::vector<std::string> bad, refusedText;
    gfunc.pub_f_process_init("正在导入商品...");
    for (const std::string& raw : lines) {
        ++lineNo;
        std::string l = trimSpace(raw);
        if (l.empty()) continue;
        ++total;
        char sep = l.find('\t') != std::string::npos ? '\t' : ',';
        std::vector<std::string> f = split(l, sep);
        std::string code = f.size() > 0 ? trimSpace(f[0]) : "";
        std::string qtyText = f.size() > 1 ? trimSpace(f[1]) : "";
        auto qty = host::Decimal::parse(qtyText);
        const std::string where = "第" + std::to_string(lineNo) + "行：" + shortLine(l);
        if (code.empty() || !qty || f.size() > 2) {
            if (lineNo == 1 && !code.empty() && !qty) {  // a heading line
                --total;
                continue;
            }
            bad.push_back(where);
            continue;
        }
        // A typed quantity below zero is refused; so is an imported one.
        if (*qty < host::Decimal(0)) {
            refusedText.push_back(where + "（数量不能小于0）");
            continue;
        }
        il_import_row = lineNo;
        is_import_itemno = code;
        il_check_qty = host::Value(*qty);
        TriggerEvent("ue_update_detail");
        if (il_import_row == -1)
            refusedText.push_back(where);
        else
            ++taken;
        gfunc.pub_f_process("正在导入第" + std::to_string(lineNo) + "行", static_cast<double>(lineNo) / lines.size());
    }
    gfunc.pub_f_process_stop();
    il_import_row = 0;
    wf_set_amount();
    // The closing message names every line that was not taken.
    const long notTaken = static_cast<long>(refusedText.size() + bad.size());
    std::string msg = "导入完成：共" + std::to_string(total) + "行，导入" + std::to_string(taken) + "行";
    if (!refusedText.empty()) msg += "，未接受" + std::to_string(refusedText.size()) + "行";
    if (!refusedText.empty()) {
        msg += "。\r\n以下" + std::to_string(refusedText.size()) + "行未接受（商品不存在或单据不接受）：";
        for (const std::string& r : refusedText) msg += "\r\n" + r;
    }
    if (!bad.empty()) {
        msg += "。\r\n以下" + std::to_string(bad.size()) + "行无法读取（每行应为：商品编码、数量，以制表符或逗号分隔）：";
        for (const std::string& b : bad) msg += "\r\n" + b;
    }
    box(msg, notTaken ? host::Icon::Exclamation : host::Icon::Information);
    return taken;
}

}  // namespace framework
