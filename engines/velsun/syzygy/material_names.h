#pragma once
// The material names of the tables that registration looks for, in order.

#include <string>
#include <vector>

namespace velsun {

// "KQvK" ... "KPPPPvK": 510 names of up to six men.
std::vector<std::string> tbMaterialNames();

} // namespace velsun
