// The grid's export: SaveAs and the text it writes.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <numeric>
#include <vector>

#include "host/controls.h"
#include "host/grid_internal.h"
#include "host/message.h"
#include "host/object.h"
#include "host/ui.h"
#include "host/value_text.h"

namespace host {

// --- export ------------------------------------------------------------------------------------

std::string DataGrid::exportText(const std::string& format, bool headings) const {
    if (!def_) return "";
    bool csv = text::lowerAscii(text::trimSpace(format)) == "csv";
    // Tab-separated output has no quoting, so a tab or line break inside a value becomes a space
    // to keep rows and columns aligned; a "\r\n" leaves two spaces. CSV keeps the value and quotes
    // it only when needed: 5" pipe, steel is written as "5"" pipe, steel".
    auto field = [&](const std::string& s) {
        if (!csv) {
            std::string o;
            for (char c : s) o += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
            return o;
        }
        bool q = s.find_first_of(",\"\n\r") != std::string::npos;
        if (!q) return s;
        std::string o = "\"";
        for (char c : s) {
            if (c == '"') o += '"';
            o += c;
        }
        return o + "\"";
    };
    const char sep = csv ? ',' : '\t';
    std::string out;
    const int n = impl_->ncols();
    if (headings) {
        for (int c = 0; c < n; ++c) {
            if (c) out += sep;
            out += field(def_->columns[c].name);
        }
        out += "\r\n";
    }
    // Only the primary buffer is written, so rows held back by the filter or deleted are left out,
    // and values are the stored ones, not their display texts.
    for (auto& r : impl_->primary) {
        for (int c = 0; c < n; ++c) {
            if (c) out += sep;
            const Value& v = r.v[c];
            out += field(v.isNull() ? std::string() : v.str());
        }
        out += "\r\n";
    }
    return out;
}

namespace {

// A local static is built on first call, so a type can be registered even during static
// initialization.
std::vector<SaveAsType>& saveAsTypes() {
    static std::vector<SaveAsType> types;
    return types;
}

bool endsWith(const std::string& path, const std::string& extension) {
    return path.size() > extension.size() &&
           text::lowerAscii(path.substr(path.size() - extension.size())) == text::lowerAscii(extension);
}

}  // namespace

void addSaveAsType(SaveAsType type) {
    auto& types = saveAsTypes();
    // A repeated extension, compared without case, replaces the earlier entry in its place.
    for (SaveAsType& t : types)
        if (text::lowerAscii(t.extension) == text::lowerAscii(type.extension)) {
            t = std::move(type);
            return;
        }
    types.push_back(std::move(type));
}

// Returns 1 when written, 0 when the operator cancels, and -1 with the reason in saveAsError_.
int DataGrid::SaveAs(const std::string& file, const std::string& format, bool headings) {
    saveAsError_.clear();
    auto failed = [&](std::string why) {
        saveAsError_ = std::move(why);
        return -1;
    };
    if (!def_) return failed("该数据窗口没有定义，无法导出");
    std::string path = file, fmt = format;
    if (text::trimSpace(path).empty()) {
        std::string filter = "文本文件 (*.txt),*.txt,CSV 文件 (*.csv),*.csv";
        for (const SaveAsType& t : saveAsTypes()) filter += "," + t.label + " (*" + t.extension + "),*" + t.extension;
        path = ui().chooseFile(FileMode::Save, "另存为", filter, "");
        if (path.empty()) return 0;  // the operator cancelled
        // Registered writers are tried only for a path picked in the dialog with no format given,
        // and before the built-in CSV.
        for (const SaveAsType& t : saveAsTypes())
            if (text::trimSpace(fmt).empty() && endsWith(path, t.extension) && t.write)
                return t.write(*this, path, headings) ? 1 : failed("文件“" + path + "”无法写入");
        if (text::trimSpace(fmt).empty() && endsWith(path, ".csv")) fmt = "csv";
    }
    std::string l = text::lowerAscii(text::trimSpace(fmt));
    if (l.empty()) l = "text";
    // Checked before the open, because trunc would already have emptied an existing file.
    if (l != "text" && l != "csv") return failed("不支持的导出格式“" + fmt + "”");
    // Binary mode keeps the "\r\n" row ends from being translated again on Windows.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return failed("文件“" + path + "”无法写入：" + std::strerror(errno));
    std::string gbk = utf8ToGbk(exportText(l, headings));
    f.write(gbk.data(), static_cast<std::streamsize>(gbk.size()));
    // Closing flushes the buffer, so a full disk may show only in the check after it.
    f.close();
    if (!f) return failed("文件“" + path + "”没有写完：" + std::strerror(errno));
    return 1;
}

}  // namespace host
