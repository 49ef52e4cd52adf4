// Option values as stored and their log lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/engine_state.h"
#include "app/log.h"
#include "app/options.h"

namespace brint {
namespace {

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_engine_state();
        log_clear_targets();
        log = std::tmpfile();
        game_add_log(log);
    }
    void TearDown() override
    {
        log_clear_targets();
        std::fclose(log);
    }
    // The log written since the last call.
    std::string logged()
    {
        std::string text;
        std::fseek(log, static_cast<long>(read_), SEEK_SET);
        for (int c; (c = std::fgetc(log)) != EOF;)
            text.push_back(static_cast<char>(c));
        read_ += text.size();
        return text;
    }
    Options& options = g_state.options;
    std::FILE* log = nullptr;
    std::size_t read_ = 0;
};

TEST_F(OptionsTest, DefaultsAsStored)
{
    EXPECT_EQ(options.hash, 67108864);
    EXPECT_EQ(options.khash, 8388608);
    EXPECT_EQ(options.phash, 1048576);
    EXPECT_EQ(options.tb_min_depth, 24);
    EXPECT_EQ(options.null_move_r4_min_depth, 400);
    EXPECT_EQ(options.one_rep_extension_max_depth, 2000);
    EXPECT_EQ(options.eval_pawn_scoring, 128);
    EXPECT_EQ(options.resign_score, -1000);
    EXPECT_FLOAT_EQ(options.book_min_win_percent, 38.0f);
    EXPECT_STREQ(options.kibitz_word, "kibitz");
    EXPECT_EQ(options.usetb, 1);
}

TEST_F(OptionsTest, StoredForms)
{
    set_option("50", "eval_pawn_scoring");
    EXPECT_EQ(options.eval_pawn_scoring, 64);
    EXPECT_EQ(logged(), "set_option(): eval_pawn_scoring = 50 \n");
    set_option("6", "tb_min_depth");
    EXPECT_EQ(options.tb_min_depth, 24);
    set_option("True", "kibitz");
    EXPECT_EQ(options.kibitz, 1);
    set_option("FALSE", "usetb");
    EXPECT_EQ(options.usetb, 0);
    set_option("5", "Singular_Extension_in_Check_Min_Depth");
    EXPECT_EQ(options.singular_extension_in_check_min_depth, 20);
    EXPECT_EQ(options.singular_extension_in_check, 0);
    set_option("1", "Enable_Singular_Extensions");
    EXPECT_EQ(options.enable_singular_extension, 1);
    set_option("55", "book_min_win_percent");
    EXPECT_FLOAT_EQ(options.book_min_win_percent, 55.0f);
    set_option("  -2000 ", " resign_score ");
    EXPECT_EQ(options.resign_score, -2000);
}

TEST_F(OptionsTest, RangesScansAndRepeats)
{
    struct Case {
        const char* name;
        const char* value;
        const char* log;
    };
    const Case cases[] = {
        {"hash", "128M", "set_option(): hash = 134217728 (128M)\n"},
        {"hash", "128m", ""},
        {"khash", "16M  ", "set_option(): khash = 16777216 (16M)\n"},
        {"foo", "1", "set_option: unknown option foo\n"},
        {"hash", "8M", "set_option(): value 8388608 out of range [16777216,2147483647] for option hash\n"},
        {"hash", "2048M", "set_option(): value -2147483648 out of range [16777216,2147483647] for option hash\n"},
        {"hash", "4G", "set_option(): value 0 out of range [16777216,2147483647] for option hash\n"},
        {"hash", "x", "set_option(): couldn't scan integer for option hash from buffer \"x\""},
        {"hash", "99999999999", "set_option(): couldn't scan integer for option hash from buffer \"99999999999\""},
        {"threads", "17", "set_option(): value 17 out of range [1,16] for option threads\n"},
        {"phash", "1024", "set_option(): phash = 1024 (1024)\n"},
        {"tbcache", "8M", "set_option(): tbcache = 8388608 (8M)\n"},
        {"tbcache", "8M", "set_option(): tbcache = 8388608 (8M)\n"},
        {"book", "my.bk", "set_option(): book = my.bk\n"},
        {"bookline", "  ", "set_option(): bookline is empty\n"},
    };
    for (const Case& c : cases) {
        set_option(c.value, c.name);
        EXPECT_EQ(logged(), c.log) << c.name << " " << c.value;
    }
    EXPECT_EQ(options.hash, 134217728);
    EXPECT_EQ(options.phash, 1024);
    EXPECT_STREQ(options.book, "my.bk");
}

TEST_F(OptionsTest, SetIntOptionReportsChanges)
{
    std::int32_t value = 5;
    EXPECT_FALSE(set_int_option("5", "x", 0, 10, &value));
    EXPECT_TRUE(set_int_option("7", "x", 0, 10, &value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(set_int_option("11", "x", 0, 10, &value));
    EXPECT_EQ(value, 7);
}

TEST_F(OptionsTest, LongTextsAreBounded)
{
    const std::string long_name(5000, 'a');
    set_option("1", long_name.c_str());
    EXPECT_EQ(logged(), "set_option: unknown option " + std::string(1023, 'a') + "\n");
    const std::string long_path(3000, 'p');
    set_option(long_path.c_str(), "book");
    EXPECT_EQ(std::string(options.book), std::string(511, 'p'));
}

} // namespace
} // namespace brint
