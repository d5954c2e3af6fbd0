// What the sources of grid definitions share (griddef.cpp, griddef_properties.cpp,
// griddef_text.cpp, griddef_sql.cpp); private to host/.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/griddef.h"

namespace host::detail {

// These helpers turn property text into typed values and back, and supply default property tables.
// Setters read through parseBool, parseInt, setBand and parseCodes and hand any failure on as an
// error text; getters answer through yesNo and codesText, then consult the defaults.
bool parseBool(const std::string& v, bool& out);
const char* yesNo(bool b);
bool parseInt(const std::string& v, int& out);
bool validBand(const std::string& b);
std::string setBand(std::string& band, const std::string& value);
const std::map<std::string, std::string>& layoutDefaults();
const std::map<std::string, std::string>& columnDefaults();
const std::map<std::string, std::string>& objectDefaults(ObjectDef::Kind k);
std::vector<std::string> splitTopLevel(const std::string& s);
std::string codesText(const std::vector<CodeItem>& codes);
std::vector<CodeItem> parseCodes(const std::string& v);
std::string whereName(WhereMode w);

}  // namespace host::detail
