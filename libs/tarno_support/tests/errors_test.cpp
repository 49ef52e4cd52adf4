#include "tarno_support/errors.h"

#include <gtest/gtest.h>

#include "tarno_support/xml_tree.h"
#include "testing/scratch_dir.h"

namespace {

using tarno_support::GetLocalText;
using tarno_support::InternalError;
using tarno_support::String;
using tarno_support::TranslateText;
using TempDir = enginetest::ScratchDir;

TEST(InternalError, FallbackTextsWithEmptyTree)
{
    EXPECT_STREQ(TranslateText("Error", "InternalError").Text(), "<InternalError:Error>");
    EXPECT_STREQ(InternalError("EventObject", "CantSetEvent").GetText().Text(),
                 "<InternalError:Error> <EventObject:Error>\n<CantSetEvent:Error>: CantSetEvent");
    EXPECT_STREQ(InternalError("CompressedBook", "mPos > GetSize()").GetText().Text(),
                 "<InternalError:Error> <CompressedBook:Error>\nmPos > GetSize(): mPos > GetSize()");
    EXPECT_STREQ(InternalError("", "").GetText().Text(), "<InternalError:Error>");
    EXPECT_STREQ(InternalError("", "Lost").GetText().Text(), "<InternalError:Error>\n<Lost:Error>: Lost");
}

TEST(InternalError, IsThrownAndCaughtByValueAsAnyError)
{
    try {
        throw InternalError("EventObject", "CantResetEvent");
    } catch (const tarno_support::AnyError& error) {
        EXPECT_STREQ(error.GetText().Text(), "<InternalError:Error> <EventObject:Error>\n<CantResetEvent:Error>: CantResetEvent");
    }
}

TEST(TranslateText, KeysOutsideTheAllowedSetComeBackUnchanged)
{
    EXPECT_STREQ(TranslateText("Error", "Error2").Text(), "Error2");
    EXPECT_STREQ(TranslateText("Error", "a\"b").Text(), "a\"b");
    EXPECT_STREQ(TranslateText("Error", "Two words_and.dots").Text(), "<Two words_and.dots:Error>");
    EXPECT_STREQ(TranslateText("Error", "").Text(), "<:Error>");
}

class LocalTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string file = dir.write("texts.xml",
            "<TarnoGUI>\n"
            "  <section name=\"global\">\n"
            "    <entry name=\"Only\" language=\"english\" text=\"global english\"/>\n"
            "    <entry name=\"Both\" language=\"deutsch\" text=\"global deutsch\"/>\n"
            "  </section>\n"
            "  <section name=\"Error\">\n"
            "    <entry name=\"Both\" language=\"english\" text=\"error english\"/>\n"
            "    <entry name=\"Both\" language=\"deutsch\" text=\"error deutsch\"/>\n"
            "    <entry name=\"Eng\" language=\"english\" text=\"error english only\"/>\n"
            "    <entry name=\"InternalError\" language=\"deutsch\" text=\"Interner Fehler\"/>\n"
            "  </section>\n"
            "</TarnoGUI>\n");
        ASSERT_TRUE(tarno_support::TextTree().Load(file.c_str()));
    }
    void TearDown() override
    {
        tarno_support::TextTree().Load(dir.file("none").c_str()); // back to the empty tree
        tarno_support::SetTextLanguage("");
    }
    TempDir dir;
};

TEST_F(LocalTexts, Fallbacks)
{
    tarno_support::SetTextLanguage("deutsch");
    struct Case { const char* section; const char* key; const char* text; };
    const Case cases[] = {
        {"Error", "Both", "error deutsch"},
        {"Other", "Both", "global deutsch"},          // global in the language
        {"Error", "Eng", "error english only"},        // the section in English
        {"Other", "Only", "global english"},           // global in English
        {"Error", "Missing", "<Missing:Error>"},
        {"Er\"ror", "Both", "\"@\" expected \"]/entry[@name=\"Both\" and @language=\"deutsch\"]/@text"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetLocalText(c.section, c.key).Text(), c.text) << c.section << '/' << c.key;
    EXPECT_STREQ(InternalError("", "").GetText().Text(), "Interner Fehler");

    tarno_support::SetTextLanguage("english");
    EXPECT_STREQ(GetLocalText("Error", "Both").Text(), "error english");
    EXPECT_STREQ(GetLocalText("Any", "Only").Text(), "global english");
}

} // namespace
