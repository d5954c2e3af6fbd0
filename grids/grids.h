// The grid definitions of the system, embedded from grids/**/*.grd.
#pragma once

#include <string>
#include <vector>

namespace grids {

// Adds every embedded definition to host::GridLibrary under its file name
// (the stem, e.g. "co_dw_orderdetail"). Safe to call more than once.
void registerAll();
// Definitions that did not parse at the last registerAll(), as
// "name: line n: message"; empty when all were accepted.
const std::vector<std::string>& registrationErrors();
// Names of the embedded definitions.
std::vector<std::string> embeddedNames();

}  // namespace grids
