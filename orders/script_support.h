// Small helpers that the order windows' scripts share (not part of the
// library's interface): the text of a value, the warning box, decimals as
// the scripts form them, and formatted texts.
#pragma once

#include <exception>
#include <string>

#include "framework/global.h"
#include "host/functions.h"
#include "host/text.h"
#include "host/ui.h"
#include "host/value.h"

namespace orders::script {

// The host's text helpers by the names that say what they change; a
// script's Trim cuts only the blank character (trimBlankChars).
using host::text::lowerAscii;
using host::text::trimBlankChars;
using host::text::upperAscii;

// The text of a value without its blanks; "" for null.
inline std::string text(const host::Value& v) { return v.isNull() ? std::string() : trimBlankChars(v.str()); }

// A warning: the application title, the text, the warning icon and OK.
using framework::warn;

// A plain message: title and text with the host's default icon and OK.
inline void tell(const std::string& title, const std::string& message) { host::MessageBox(title, message); }

inline host::Value nullDecimal() { return host::Value::null(host::VType::Decimal); }

// A value as a decimal (a double through its shortest text); null stays
// null, a value beyond the decimal range becomes null.
inline host::Value toDecimal(const host::Value& v) {
    if (v.isNull()) return nullDecimal();
    if (v.type() == host::VType::Decimal) return v;
    try {
        return host::Value(v.dec());
    } catch (const std::exception&) {
        return nullDecimal();
    }
}

// The text of a value in a display format; null gives null.
inline host::Value formatted(const host::Value& v, const std::string& format) {
    if (v.isNull()) return host::Value::null(host::VType::String);
    return host::String(v, host::Value(format));
}

}  // namespace orders::script
