#include "test_tables.h"

namespace brint::test {

// The build tree's path is compiled into this file alone.
std::string table_folder(const char* form)
{
#ifdef BRINT_TEST_TABLES
    return std::string(BRINT_TEST_TABLES) + "/" + form;
#else
    (void)form;
    return {};
#endif
}

} // namespace brint::test
