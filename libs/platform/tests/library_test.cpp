#include "platform/library.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadedLibrary, CallsAFunctionOfALoadedLibrary)
{
    platform::LoadedLibrary lib;
    ASSERT_TRUE(lib.open(TEST_PLUGIN_PATH)) << lib.error();
    auto answer = lib.function<int (*)()>("platform_test_answer");
    ASSERT_NE(answer, nullptr) << lib.error();
    EXPECT_EQ(answer(), 42);
}

TEST(LoadedLibrary, MissingLibraryFailsCleanly)
{
    platform::LoadedLibrary lib;
    EXPECT_FALSE(lib.open("/nonexistent/libnothing.so"));
    EXPECT_FALSE(lib.isOpen());
    EXPECT_FALSE(lib.error().empty());
    EXPECT_EQ(lib.symbol("anything"), nullptr);
}

TEST(LoadedLibrary, MissingSymbolFailsCleanly)
{
    platform::LoadedLibrary lib;
    ASSERT_TRUE(lib.open(TEST_PLUGIN_PATH)) << lib.error();
    EXPECT_EQ(lib.symbol("no_such_symbol"), nullptr);
    EXPECT_FALSE(lib.error().empty());
}

} // namespace
