// Option values as stored and their log lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/engine_state.h"
#include "app/log.h"
#include "app/options.h"
#include "hash/hash_tables.h"
#include "tablebase/tablebase.h"

namespace brint {
namespace {

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_engine_state();
        tablebase_reset();
        hash_free(g_trans_table.words);
        g_trans_table = TranspositionTable{};
        log_clear_targets();
        log = std::tmpfile();
        game_add_log(log);
    }
    void TearDown() override
    {
        tablebase_reset();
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
        {"hash", "128M", "set_option(): hash = 134217728 (128M)\nhash_reallocate(): Allocated transposition table: 128M\n"},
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
        {"tbcache", "8M",
         "set_option(): tbcache = 8388608 (8M)\ntablebase_init(): allocated 8388608 bytes for the tablebase cache.\n"},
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

#include <memory>

#include "board/make_move.h"
#include "board/text.h"
#include "test_support.h"

namespace brint {
namespace {

TEST_F(OptionsTest, LinesOfPlay)
{
    test::ensure_tables();
    set_option("e2e4 e7e5 g1f3", "bookline");
    EXPECT_EQ(logged(), "set_option(): bookline = e2e4 e7e5 g1f3\n");
    ASSERT_EQ(options.bookline_count, 1);
    auto board = std::make_unique<Board>();
    set_start_position(*board);
    make_move(*board, make_move_word(test::sq("e2"), test::sq("e4"), WPAWN));
    make_move(*board, make_move_word(test::sq("e7"), test::sq("e5"), BPAWN));
    EXPECT_EQ(options.booklines[0].key, board->hash_key);
    EXPECT_EQ(options.booklines[0].move, make_move_word(test::sq("g1"), test::sq("f3"), WKNIGHT));

    set_option("  e4 e5 Nf3 Nc6 ", "avoidline");
    EXPECT_EQ(logged(), "set_option(): avoidline =  e4 e5 Nf3 Nc6\n");
    EXPECT_EQ(options.avoidline_count, 1);

    const struct {
        const char* line;
        const char* log;
    } refused[] = {
        {"e2e4 e7e5 e1e3", "set_option(): illegal move e1e3 in bookline.\n"},
        {"e2e4 e7e5 Nd4", "set_option(): couldn't parse move \"Nd4\" in bookline (Piece not found in SAN)\n"},
        {"e2e4 zz", "set_option(): couldn't parse move \"zz\" in bookline (Syntax error)\n"},
        {"e2e4 e7e5aaaaaaaaaaaaaaaaaaaa", "set_option(): couldn't parse move \"e7e5aaaaaaaaaaaa\" in bookline (Syntax error)\n"},
        // A move into check is refused, so no later move can take a king.
        {"e2e4 f7f6 d1h5 e8f7 h5f7", "set_option(): illegal move e8f7 in bookline.\n"},
        {"e2e4 f7f6 d1h5 g7g6 h5e8 a7a6", "set_option(): illegal move h5e8 in bookline.\n"},
    };
    for (const auto& c : refused) {
        set_option(c.line, "bookline");
        EXPECT_EQ(logged(), c.log) << c.line;
    }
    EXPECT_EQ(options.bookline_count, 1);
    for (int i = 1; i < kMaxLinesOfPlay; ++i)
        set_option("d2d4", "bookline");
    logged();
    EXPECT_EQ(options.bookline_count, kMaxLinesOfPlay);
    set_option("d2d4", "bookline");
    EXPECT_EQ(logged(), "set_option(): limit of 128 booklines reached. Sorry.\n");
}

} // namespace
} // namespace brint
