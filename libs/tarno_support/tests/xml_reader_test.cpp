#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarno_support/xml_scanner.h"
#include "tarno_support/xml_tree.h"
#include "testing/scratch_dir.h"

namespace {

using tarno_support::String;
using tarno_support::XMLAttr;
using tarno_support::XMLElem;
using tarno_support::XMLScanner;
using tarno_support::XMLTree;
using TempDir = enginetest::ScratchDir;

// Compact text form of a tree: name(attr="value" ...){children}.
std::string Shape(const XMLElem& element)
{
    std::string out = element.Name().Text();
    if (element.FirstAttribute()) {
        out += "(";
        for (const XMLAttr* a = element.FirstAttribute(); a; a = a->Next()) {
            out += a->Name().Text();
            out += "=\"";
            out += a->Value().Text();
            out += a->Next() ? "\" " : "\"";
        }
        out += ")";
    }
    if (element.FirstChild()) {
        out += "{";
        for (const XMLElem* c = element.FirstChild(); c; c = c->NextSibling())
            out += Shape(*c) + (c->NextSibling() ? "," : "");
        out += "}";
    }
    return out;
}

std::string ParseShape(const TempDir& dir, const std::string& text)
{
    XMLTree tree;
    EXPECT_TRUE(tree.Load(dir.write("doc.xml", text).c_str()));
    return Shape(tree.Root());
}

std::vector<std::string> Tokens(const TempDir& dir, const std::string& text)
{
    XMLScanner scanner;
    scanner.Open(dir.write("tokens.txt", text).c_str());
    std::vector<std::string> tokens;
    while (!scanner.AtEnd()) {
        tokens.emplace_back(scanner.Token().Text());
        scanner.NextToken();
    }
    return tokens;
}

TEST(XMLScanner, Tokens)
{
    TempDir dir;
    using V = std::vector<std::string>;
    struct Case { const char* text; V tokens; };
    const Case cases[] = {
        {"<a b=\"c\"/>", V{"<", "a", "b", "=", "\"", "c", "\"", "/>"}},
        {"</a><?x?><!--c--><!DOCTYPE>", V{"</", "a", ">", "<?", "x", "?>", "<!--", "c", "-->", "<!", "DOCTYPE", ">"}},
        {"- -> / ? <! -", V{"-", "-", ">", "/", "?", "<!", "-"}},
        {"x-y.z:w_1", V{"x", "-", "y", ".", "z", ":", "w_1"}},
        {"a\xC3\xA9" "b", V{"a", "\xC3", "\xA9", "b"}},
        {"  one\r\n\ttwo\n\n", V{"one", "two"}},
        {"", V{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(dir, c.text), c.tokens) << c.text;
}

const char* const kConfigShape =
    "{tarno{"
    "setting(protocol=\"uci\" enabled=\"yes\"){bibliothek(enabled=\"yes\" filename=\"\"),hash(size=\"32\"),"
    "log(enabled=\"no\" filename=\"Tarno.log\"),resign(enabled=\"yes\" value=\"700\"),contempt(value=\"0\"),"
    "poslearning(enabled=\"no\" filename=\"TarnoPosLearn.txt\"),"
    "booklearning(enabled=\"yes\" filename=\"TarnoBookLearn.tcbl\"),"
    "tablebases(enabled=\"yes\" hash=\"4\" path=\"C:\\TB\" depth=\"4\"),MPSetting(cpu=\"1\")},"
    "setting(protocol=\"winboard\" enabled=\"yes\"){bibliothek(enabled=\"yes\" filename=\"\"),hash(size=\"32\"),"
    "log(enabled=\"no\" filename=\"Tarno.log\"),resign(enabled=\"yes\" value=\"700\"),contempt(value=\"0\"),"
    "poslearning(enabled=\"no\" filename=\"TarnoPosLearn.txt\"),"
    "booklearning(enabled=\"yes\" filename=\"TarnoBookLearn.tcbl\"),"
    "tablebases(enabled=\"yes\" hash=\"4\" path=\"C:\\TB\" depth=\"4\"),MPSetting(cpu=\"1\")}}}";

TEST(XMLTree, ConfigurationFileParsesIntoItsTree)
{
    XMLTree tree;
    ASSERT_TRUE(tree.Load(TARNO_SUPPORT_TEST_DATA "/Tarno.cnfg"));
    EXPECT_EQ(Shape(tree.Root()), kConfigShape);
}

TEST(XMLTree, HeaderLinesAndLineEndsDoNotChangeTheTree)
{
    TempDir dir;
    std::string body = TempDir::read(TARNO_SUPPORT_TEST_DATA "/Tarno.cnfg");
    std::string withoutHeader = body.substr(body.find("<tarno>"));
    EXPECT_EQ(ParseShape(dir, withoutHeader), kConfigShape);

    std::string crlf;
    for (char c : body)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ParseShape(dir, crlf), kConfigShape);

    std::string noFinalBreak = body.substr(0, body.size() - 1);
    EXPECT_EQ(ParseShape(dir, noFinalBreak), kConfigShape);
}

TEST(XMLTree, LeniencyCases)
{
    TempDir dir;
    struct Case { const char* text; const char* shape; };
    const Case cases[] = {
        {"<!-- note --><a x=\"1\"/>", "{a(x=\"1\")}"},
        {"<!DOCTYPE a><a/>", "{a}"},
        {"<?pi stuff?><a/><b/>", "{a,b}"},
        {"<a v=\"x < y > z \\ w\"/>", "{a(v=\"x < y > z \\ w\")}"},
        {"<a v=\"&amp;&lt;\"/>", "{a(v=\"&amp;&lt;\")}"},
        // Only the double quote delimits values; an apostrophe is a token.
        {"<a v='single'/>", "{a(v=\"'\" single=\"/>\")}"},
        {"<a enabled=yes/>", "{a(enabled=\"yes\")}"},
        {"<a d=\"x\" d=\"y\"/>", "{a(d=\"x\" d=\"y\")}"},
        // An unterminated value is empty; parsing goes on with the next line.
        {"<a v=\"open\n b=\"2\"/>", "{a(v=\"\" b=\"2\")}"},
        // Character data is skipped; the end tag right after it is not seen.
        {"<a>text</a><b/>", "{a{b}}"},
        {"<a><b><c/></b></a>", "{a{b{c}}}"},
        {"<a><b></a>", "{a{b}}"},
        {"<a", "{a}"},
        {"", ""},
        {"plain text only", ""},
        // Names holding "-" are split into tokens.
        {"<x-y/>", "{x(-=\"/>\")}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseShape(dir, c.text), c.shape) << c.text;
}

TEST(XMLTree, MissingFileLeavesAnEmptyTree)
{
    TempDir dir;
    XMLTree tree;
    ASSERT_TRUE(tree.Load(TARNO_SUPPORT_TEST_DATA "/Tarno.cnfg"));
    EXPECT_FALSE(tree.Load(dir.file("absent.cnfg").c_str()));
    EXPECT_EQ(tree.Root().FirstChild(), nullptr);
    EXPECT_EQ(tree.GetLong("//tarno/setting[@protocol=\"uci\"]/hash/@size", -5), -5);
}

TEST(XMLTree, LongLinesAreReadInPieces)
{
    TempDir dir;
    // The value's closing quote lies beyond the first 9,999 characters, so
    // the value is cut at the piece boundary and reads as unterminated.
    std::string longValue(12000, 'v');
    std::string shape = ParseShape(dir, "<a v=\"" + longValue + "\"/>\n");
    // The first piece holds '<a v="' and 9,993 characters of the value; the
    // rest of the value starts the next piece and is read as a name.
    EXPECT_EQ(shape.rfind("{a(v=\"\" " + std::string(2007, 'v') + "=", 0), 0u) << shape.substr(0, 20);
    // A short element after a long run of blanks on the same line survives.
    EXPECT_EQ(ParseShape(dir, std::string(15000, ' ') + "<c/>\n"), "{c}");
}

TEST(XMLTree, DeepNestingIsCappedAndLongChainsAreReleased)
{
    TempDir dir;
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<d>";
    deep += "\n<after/>\n";
    XMLTree tree;
    ASSERT_TRUE(tree.Load(dir.write("deep.xml", deep).c_str()));
    int depth = 0;
    for (const XMLElem* e = tree.Root().FirstChild(); e; e = e->FirstChild())
        ++depth;
    EXPECT_EQ(depth, XMLTree::kMaxDepth);

    std::string wide;
    for (int i = 0; i < 200000; ++i)
        wide += "<s/>\n";
    ASSERT_TRUE(tree.Load(dir.write("wide.xml", wide).c_str()));
    int count = 0;
    for (const XMLElem* e = tree.Root().FirstChild(); e; e = e->NextSibling())
        ++count;
    EXPECT_EQ(count, 200000);
}

} // namespace
