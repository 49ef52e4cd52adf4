#pragma once
// The three- and four-man tables that the tablebase library's tests generate.

#include <string>

namespace brint::test {

// The folder of one form ("plain" or "compressed"); empty when the build has none.
std::string table_folder(const char* form);

} // namespace brint::test
