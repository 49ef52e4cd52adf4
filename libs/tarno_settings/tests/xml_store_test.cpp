#include "tarno_settings/xml_store.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/scratch_dir.h"

namespace {

using tarno_settings::XMLStore;
using tarno_support::String;
using TempDir = enginetest::ScratchDir;

std::string TextOf(const XMLStore& store)
{
    return std::string(store.Text(), static_cast<std::size_t>(store.Length()));
}

TEST(XMLStore, EmptyElementInsideElement)
{
    XMLStore store;
    EXPECT_EQ(TextOf(store), "");
    store.OpenElement("tarno");
    store.OpenElement("setting");
    store.AddAttribute("protocol", "uci");
    store.CloseElement();
    store.CloseElement();
    EXPECT_EQ(TextOf(store), "<tarno>\n  <setting protocol=\"uci\"/>\n</tarno>\n");
    EXPECT_EQ(store.Depth(), 0);
}

TEST(XMLStore, AttributeKinds)
{
    XMLStore store;
    store.OpenElement("a");
    store.AddAttribute("b", true);
    store.AddAttribute("c", false);
    store.AddAttribute("i", std::int32_t{64});
    store.AddAttribute("n", std::int32_t{-200});
    store.AddAttribute("u", std::uint32_t{4294967295u});
    store.AddAttribute("l", std::int64_t{-9000000000});
    store.AddAttribute("s", String("x y"));
    store.AddAttribute("e", "");
    store.CloseElement();
    EXPECT_EQ(TextOf(store),
              "<a b=\"yes\" c=\"no\" i=\"64\" n=\"-200\" u=\"4294967295\" l=\"-9000000000\" s=\"x y\" e=\"\"/>\n");
}

TEST(XMLStore, TextClosesTheStartTagAndEndTagsCarryTheName)
{
    XMLStore store;
    store.OpenElement("outer");
    store.AddAttribute("k", "v");
    store.AddText("first");
    store.OpenElement("inner");
    store.AddText(std::int32_t{-5});
    store.CloseElement();
    store.OpenElement("leaf");
    store.CloseElement();
    store.CloseElement();
    EXPECT_EQ(TextOf(store),
              "<outer k=\"v\">\n"
              "  first\n"
              "  <inner>\n"
              "    -5\n"
              "  </inner>\n"
              "  <leaf/>\n"
              "</outer>\n");
}

TEST(XMLStore, ClosingWithNothingOpenChangesNothing)
{
    XMLStore store;
    store.OpenElement("a");
    store.CloseElement();
    store.CloseElement();
    EXPECT_EQ(TextOf(store), "<a/>\n");
    store.Reset();
    EXPECT_EQ(TextOf(store), "");
    store.CloseElement();
    store.OpenElement("b");
    store.CloseElement();
    EXPECT_EQ(TextOf(store), "<b/>\n");
}

TEST(XMLStore, DeepAndLongDocumentsGrowTheBuffers)
{
    XMLStore store;
    const int depth = 40; // beyond the first room of the start offsets
    std::string expected;
    for (int d = 0; d < depth; ++d) {
        store.OpenElement(("e" + std::to_string(d)).c_str());
        expected += std::string(2 * d, ' ') + "<e" + std::to_string(d) + ">\n";
    }
    std::string closing;
    for (int d = depth - 1; d >= 0; --d) {
        store.CloseElement();
        if (d == depth - 1)
            expected.replace(expected.size() - 2, 2, "/>\n");
        else
            expected += std::string(2 * d, ' ') + "</e" + std::to_string(d) + ">\n";
    }
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(TextOf(store), expected);
}

TEST(XMLStore, AddStoreIndentsTheOtherText)
{
    XMLStore part;
    part.OpenElement("p");
    part.CloseElement();
    XMLStore empty;
    XMLStore store;
    store.OpenElement("root");
    store.AddText("t");
    store.AddStore(part);
    store.AddStore(empty);
    store.CloseElement();
    EXPECT_EQ(TextOf(store), "<root>\n  t\n  <p/>\n</root>\n");
}

TEST(XMLStore, WriteFile)
{
    TempDir dir;
    XMLStore store;
    store.OpenElement("a");
    store.AddAttribute("v", "100%s%d");
    store.CloseElement();

    String path(dir.file("out.xml").c_str());
    ASSERT_TRUE(store.WriteFile(path, "style.xslt"));
    EXPECT_EQ(TempDir::read(path.Text()),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<?xml-stylesheet type=\"text/xsl\" href=\"style.xslt\" ?>\n"
              "<a v=\"100%s%d\"/>\n");
    ASSERT_TRUE(store.WriteFile(path, nullptr));
    EXPECT_EQ(TempDir::read(path.Text()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a v=\"100%s%d\"/>\n");

    String unreachable(dir.file("no/such/folder/out.xml").c_str());
    EXPECT_FALSE(store.WriteFile(unreachable, nullptr));
    EXPECT_FALSE(std::filesystem::exists(unreachable.Text()));
}

} // namespace
