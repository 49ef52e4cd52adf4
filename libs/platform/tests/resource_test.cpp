#include "platform/resource.h"

#include <gtest/gtest.h>

PLATFORM_RESOURCE(platform_test_text)

TEST(Resource, EmbeddedFileReadsBackItsBytes)
{
    platform::Resource r = platform_test_text();
    EXPECT_EQ(r.text(), "embedded bytes\nsecond line\n");
}
