#include "framework/windows.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "data/master_reads.h"
#include "framework/func.h"
#include "framework/global.h"
#include "framework/windows_internal.h"
#include "host/text.h"
#include "host/ui.h"

namespace framework {

using namespace windows_internal;

namespace {

// The largest import file read: a line file of items, not a data dump.
constexpr std::uintmax_t kMaxImportBytes = 16u << 20;

// One line of an import file as the closing message quotes it.
std::string shortLine(const std::string& line) {
    if (line.size() <= 60) return line;
    std::size_t cut = 60;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return line.substr(0, cut) + "……";
}

// An import file read line by line, as it is stored: a line ends with
// CR LF, LF or CR alone. The file is read in blocks; only the current
// line and one block are held.
class ImportLines {
public:
    explicit ImportLines(const std::string& file) : in_(file, std::ios::binary), block_(64u << 10) {}
    bool opened() const { return static_cast<bool>(in_); }
    // The next line without its end; false at the end of the file.
    bool next(std::string& line) {
        line.clear();
        bool any = false;  // a last line without an end still counts
        for (;;) {
            if (pos_ == len_ && !fill()) return any;
            if (skipLf_) {
                skipLf_ = false;
                if (block_[pos_] == '\n') {
                    ++pos_;
                    ++read_;
                    continue;
                }
            }
            const char* start = block_.data() + pos_;
            const char* end = block_.data() + len_;
            const char* stop = start;
            while (stop != end && *stop != '\n' && *stop != '\r') ++stop;
            line.append(start, stop);
            any = true;
            read_ += static_cast<std::uintmax_t>(stop - start);
            pos_ += static_cast<std::size_t>(stop - start);
            if (stop == end) continue;
            skipLf_ = *stop == '\r';  // CR LF is one line end
            ++pos_;
            ++read_;
            return true;
        }
    }
    std::uintmax_t bytesRead() const { return read_; }

private:
    bool fill() {
        if (!in_) return false;
        in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
        len_ = static_cast<std::size_t>(in_.gcount());
        pos_ = 0;
        return len_ > 0;
    }

    std::ifstream in_;
    std::vector<char> block_;
    std::size_t pos_ = 0, len_ = 0;
    std::uintmax_t read_ = 0;
    bool skipLf_ = false;
};

// Text files hold no NUL and no control characters but tab and line ends.
bool isTextLine(const std::string& line) {
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != 0x1A) return false;
    }
    return true;
}

bool hasUtf8Mark(const std::string& line) {
    return line.size() >= 3 && static_cast<unsigned char>(line[0]) == 0xEF &&
           static_cast<unsigned char>(line[1]) == 0xBB && static_cast<unsigned char>(line[2]) == 0xBF;
}

// Checks an import file before a line of it is taken: a regular file of a
// sane size that holds text (anything else is refused with a message). On
// success `utf8` tells whether it is UTF-8 with a byte-order mark (else
// GBK) and `size` its bytes.
bool checkImportFile(const std::string& file, bool& utf8, std::uintmax_t& size) {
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
    size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxImportBytes) {
        box("文件[" + file + "]太大，不能导入（最大" + std::to_string(kMaxImportBytes >> 20) + "MB）！",
            host::Icon::StopSign);
        return false;
    }
    ImportLines lines(file);
    if (!lines.opened()) {
        box("不能打开文件[" + file + "]！", host::Icon::StopSign);
        return false;
    }
    std::string line;
    bool first = true;
    utf8 = false;
    while (lines.next(line)) {
        if (first && hasUtf8Mark(line)) utf8 = true;
        first = false;
        if (!isTextLine(line)) {
            box("文件[" + file + "]不是文本文件，不能导入！", host::Icon::StopSign);
            return false;
        }
    }
    return true;
}

// The places of a quantity: those of the number mask ("0.0000": 4).
int quantityPlaces() {
    const std::string& mask = gvar.numbermask;
    const auto dot = mask.find('.');
    if (dot == std::string::npos) return 0;
    int places = 0;
    for (std::size_t i = dot + 1; i < mask.size() && (mask[i] == '0' || mask[i] == '#'); ++i) ++places;
    return places;
}

// Digits before the point of a number.
int wholeDigits(const host::Decimal& d) {
    std::string digits = d.toString();
    digits = digits.substr(0, digits.find('.'));
    if (!digits.empty() && digits[0] == '-') digits.erase(0, 1);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return static_cast<int>(digits.size());
}

// The line tables keep quantities as decimal(18, places).
constexpr int kQuantityPrecision = 18;

// Why an imported quantity is refused as a typed one would be ("" taken):
// below zero, more places than a quantity has, more digits than the line
// tables (and the database, exactly) hold.
std::string quantityRefusal(const host::Decimal& qty, int places, int exactDigits) {
    if (qty < host::Decimal(0)) return "数量不能小于0";
    if (qty.round(places) != qty) return "数量最多" + std::to_string(places) + "位小数";
    const int allowed = std::max(std::min(kQuantityPrecision, exactDigits) - places, 0);
    if (wholeDigits(qty) > allowed) return "数量超出范围：整数部分最多" + std::to_string(allowed) + "位";
    return {};
}

}  // namespace

// --- import -------------------------------------------------------------------------------------------------------

bool pub_w_sheetno_input::isKnownItem(const std::string& code) {
    if (ib_refused || !hasSqlca() || trimSpace(code).empty()) return false;
    for (bool bySubCode : {false, true}) {
        auto rs = data::queryItemsByCode(sqlca(), host::Value(trimSpace(code)), bySubCode);
        if (rs && rs->next() == 1) return true;
    }
    return false;
}

long pub_w_sheetno_input::wf_import(const std::string& fileName) {
    if (ib_refused) return -1;
    // Approved here or, meanwhile, at another workstation.
    if (refuseApproved("单据已审核，不能导入！")) return -1;
    std::string file = fileName;
    if (file.empty())
        file = host::ui().chooseFile(host::FileMode::Open, "选择导入文件",
                                     "文本文件 (*.txt;*.csv),*.txt;*.csv", "");
    if (file.empty()) return -1;
    bool utf8 = false;
    std::uintmax_t size = 0;
    if (!checkImportFile(file, utf8, size)) return -1;
    ImportLines lines(file);
    if (!lines.opened()) {
        box("不能打开文件[" + file + "]！", host::Icon::StopSign);
        return -1;
    }

    const int places = quantityPlaces();
    const int exactDigits = hasSqlca() ? sqlca().exactDecimalDigits() : 38;
    long taken = 0, lineNo = 0, total = 0;
    std::vector<std::string> bad, refusedText;
    gfunc.pub_f_process_init("正在导入商品...");
    double shown = -1;
    std::string raw;
    while (lines.next(raw)) {
        ++lineNo;
        if (lineNo == 1 && utf8) raw.erase(0, 3);
        std::string l = trimSpace(utf8 ? raw : host::gbkToUtf8(raw));
        if (l.empty()) continue;
        ++total;
        char sep = l.find('\t') != std::string::npos ? '\t' : ',';
        std::vector<std::string> f = split(l, sep);
        std::string code = f.size() > 0 ? trimSpace(f[0]) : "";
        std::string qtyText = f.size() > 1 ? trimSpace(f[1]) : "";
        auto qty = host::Decimal::parse(qtyText);
        const std::string where = "第" + std::to_string(lineNo) + "行：" + shortLine(l);
        if (code.empty() || !qty || f.size() > 2) {
            // A heading: a first line that is no line of an item.
            if (lineNo == 1 && !code.empty() && !qty && !isKnownItem(code)) {
                --total;
                continue;
            }
            bad.push_back(where);
            continue;
        }
        // The quantity is held to the rules of a typed one.
        if (const std::string why = quantityRefusal(*qty, places, exactDigits); !why.empty()) {
            refusedText.push_back(where + "（" + why + "）");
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
        // The progress by the part of the file read, in hundredths.
        const double part = size ? static_cast<double>(lines.bytesRead()) / static_cast<double>(size) : 1.0;
        if (part - shown >= 0.01) {
            shown = part;
            gfunc.pub_f_process("正在导入第" + std::to_string(lineNo) + "行", part);
        }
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
