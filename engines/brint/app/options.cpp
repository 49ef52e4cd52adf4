#include "app/options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "app/engine_state.h"
#include "app/log.h"
#include "app/search_control.h"
#include "board/attacks.h"
#include "book/book.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "hash/hash_tables.h"
#include "tablebase/tablebase.h"

namespace brint {

namespace {

enum class Kind {
    BookLine,
    AvoidLine,
    Plain,        // stored as set
    QuarterPlies, // stored × 4
    Weight,       // stored × 128 / 100
    Percent,      // every value taken, stored as a float
    EveryValue,   // every value in range taken and acted on
    Threads,      // compared with the running workers
    Text,
};

enum class Effect { None, Tablebases, HashTables, Book };

struct OptionSpec {
    const char* keyword;
    Kind kind;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t Options::*field; // integer options
    std::int32_t default_value;   // as stored
    Effect effect;
};

using O = Options;
constexpr std::int32_t kMaxInt = INT32_MAX;

// In the order set_option tests the keywords.
const OptionSpec option_table[] = {
    {"bookline", Kind::BookLine, 0, 0, nullptr, 0, Effect::None},
    {"avoidline", Kind::AvoidLine, 0, 0, nullptr, 0, Effect::None},
    {"usetb", Kind::Plain, 0, 1, &O::usetb, 1, Effect::Tablebases},
    {"tb_min_depth", Kind::QuarterPlies, 0, 500, &O::tb_min_depth, 24, Effect::None},
    {"tbcache", Kind::EveryValue, 1048576, kMaxInt, &O::tbcache, 8388608, Effect::Tablebases},
    {"tbpath", Kind::Text, 0, 0, nullptr, 0, Effect::Tablebases},
    {"hash", Kind::Plain, 16777216, kMaxInt, &O::hash, 67108864, Effect::HashTables},
    {"khash", Kind::Plain, 0, kMaxInt, &O::khash, 8388608, Effect::HashTables},
    {"phash", Kind::Plain, 0, kMaxInt, &O::phash, 1048576, Effect::HashTables},
    {"kibitz", Kind::Plain, 0, 3, &O::kibitz, 0, Effect::None},
    {"scorepov", Kind::Plain, 0, 1, &O::scorepov, 0, Effect::None},
    {"qsearch_evasions", Kind::Plain, 0, 1, &O::qsearch_evasions, 1, Effect::None},
    {"checks_in_qsearch", Kind::Plain, 0, 1, &O::checks_in_qsearch, 1, Effect::None},
    {"probe_in_qsearch", Kind::Plain, 0, 1, &O::probe_in_qsearch, 1, Effect::None},
    {"resign_score", Kind::Plain, -100000, -500, &O::resign_score, -1000, Effect::None},
    {"drawscore", Kind::Plain, -100000, 100, &O::drawscore, -300, Effect::None},
    {"drawmoves", Kind::Plain, 1, 1000, &O::drawmoves, 20, Effect::None},
    {"drawminmoves", Kind::Plain, 0, 1000, &O::drawminmoves, 60, Effect::None},
    {"enable_singular_extension", Kind::Plain, 0, 1, &O::enable_singular_extension, 0, Effect::None},
    {"singular_margin", Kind::Plain, 0, 1000, &O::singular_margin, 75, Effect::None},
    {"singular_extension_ply", Kind::Plain, 1, 4, &O::singular_extension_ply, 4, Effect::None},
    {"singular_extension_in_check_min_depth", Kind::QuarterPlies, 0, 1000,
     &O::singular_extension_in_check_min_depth, 0, Effect::None},
    {"singular_extension_in_check", Kind::Plain, 0, 1, &O::singular_extension_in_check, 0, Effect::None},
    {"singular_extension_max_depth", Kind::QuarterPlies, 0, 1000, &O::singular_extension_max_depth, 2000,
     Effect::None},
    {"singular_extension_min_depth", Kind::QuarterPlies, 0, 1000, &O::singular_extension_min_depth, 20,
     Effect::None},
    {"enable_futility_pruning", Kind::Plain, 0, 1, &O::enable_futility_pruning, 0, Effect::None},
    {"futility_margin", Kind::Plain, 0, 1000, &O::futility_margin, 350, Effect::None},
    {"enable_mate_extension", Kind::Plain, 0, 1, &O::enable_mate_extension, 0, Effect::None},
    {"mate_extension_max_depth", Kind::QuarterPlies, 0, 400, &O::mate_extension_max_depth, 400, Effect::None},
    {"mate_extension_ply", Kind::Plain, 1, 4, &O::mate_extension_ply, 4, Effect::None},
    {"enable_check_extension", Kind::Plain, 0, 1, &O::enable_check_extension, 0, Effect::None},
    {"check_extension_max_depth", Kind::QuarterPlies, 0, 400, &O::check_extension_max_depth, 2000, Effect::None},
    {"check_extension_ply", Kind::Plain, 1, 4, &O::check_extension_ply, 4, Effect::None},
    {"enable_check_evasion_extension", Kind::Plain, 0, 1, &O::enable_check_evasion_extension, 1, Effect::None},
    {"check_evasion_extension_max_depth", Kind::QuarterPlies, 0, 400, &O::check_evasion_extension_max_depth,
     2000, Effect::None},
    {"check_evasion_extension_ply", Kind::Plain, 1, 4, &O::check_evasion_extension_ply, 4, Effect::None},
    {"enable_one_rep_extension", Kind::Plain, 0, 1, &O::enable_one_rep_extension, 0, Effect::None},
    {"one_rep_extension_max_depth", Kind::Plain, 0, 400, &O::one_rep_extension_max_depth, 2000, Effect::None},
    {"one_rep_extension_ply", Kind::Plain, 1, 4, &O::one_rep_extension_ply, 4, Effect::None},
    {"enable_null_move", Kind::Plain, 0, 1, &O::enable_null_move, 1, Effect::None},
    {"null_move_r3_min_depth", Kind::QuarterPlies, 0, 100, &O::null_move_r3_min_depth, 0, Effect::None},
    {"null_move_r4_min_depth", Kind::QuarterPlies, 0, 100, &O::null_move_r4_min_depth, 400, Effect::None},
    {"threads", Kind::Threads, 1, 16, nullptr, 0, Effect::None},
    {"book_min_win_percent", Kind::Percent, 0, 100, nullptr, 0, Effect::None},
    {"book_min_count", Kind::Plain, 0, 10000000, &O::book_min_count, 4, Effect::None},
    {"book_max_failed_probes", Kind::Plain, 0, 100, &O::book_max_failed_probes, 0, Effect::None},
    {"book_require_human_move", Kind::Plain, 0, 1, &O::book_require_human_move, 0, Effect::None},
    {"book", Kind::Text, 0, 0, nullptr, 0, Effect::Book},
    {"eval_passed_pawn_scoring", Kind::Weight, 0, 500, &O::eval_passed_pawn_scoring, 128, Effect::None},
    {"eval_pawn_scoring", Kind::Weight, 0, 500, &O::eval_pawn_scoring, 128, Effect::None},
    {"eval_minor_scoring", Kind::Weight, 0, 500, &O::eval_minor_scoring, 128, Effect::None},
    {"eval_major_scoring", Kind::Weight, 0, 500, &O::eval_major_scoring, 128, Effect::None},
    {"eval_static_kingsafety_scoring", Kind::Weight, 0, 500, &O::eval_static_kingsafety_scoring, 128,
     Effect::None},
    {"eval_dynamic_kingsafety_scoring", Kind::Weight, 0, 500, &O::eval_dynamic_kingsafety_scoring, 128,
     Effect::None},
    {"debug_smp", Kind::Plain, 0, 1, &O::debug_smp, 1, Effect::None},
    {"nice", Kind::Plain, 0, 1, &O::nice, 1, Effect::None},
};

constexpr int kMaxOptionText = 1023;
constexpr std::size_t kMaxLineWord = 16;

bool leaves_own_king_attacked(Board& board, Move move)
{
    const int mover = board.turn;
    make_move(board, move);
    const bool attacked = in_check(board, mover);
    unmake_move(board);
    return attacked;
}

// Copies at most kMaxOptionText characters of text, trimmed at both ends.
void copy_trimmed(char (&out)[kMaxOptionText + 1], const char* text)
{
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    std::size_t length = std::strlen(text);
    if (length > kMaxOptionText)
        length = kMaxOptionText;
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1])))
        --length;
    std::memcpy(out, text, length);
    out[length] = '\0';
}

bool begins_with_ignoring_case(const char* name, const char* keyword)
{
    for (; *keyword != '\0'; ++name, ++keyword)
        if (std::tolower(static_cast<unsigned char>(*name)) != *keyword)
            return false;
    return true;
}

// The first keyword in table order that name begins with, ignoring case.
const OptionSpec* find_option(const char* name)
{
    for (const OptionSpec& spec : option_table)
        if (begins_with_ignoring_case(name, spec.keyword))
            return &spec;
    return nullptr;
}

void copy_bounded(char* out, std::size_t capacity, const char* text)
{
    std::snprintf(out, capacity, "%s", text);
}

// The position before the last move of a line and that move, into the
// bookline or avoidline list.
void set_line_of_play(const char* value, bool avoid)
{
    auto board = std::make_unique<Board>();
    set_start_position(*board);
    const char* p = value;
    Move move = 0;
    int words = 0;
    for (;;) {
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == '\0')
            break;
        const char* end = p;
        while (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end)))
            ++end;
        const std::size_t length = static_cast<std::size_t>(end - p);
        char word[kMaxLineWord + 1];
        std::snprintf(word, sizeof word, "%.*s", static_cast<int>(length < kMaxLineWord ? length : kMaxLineWord), p);
        p = end;
        if (words++ > 0)
            make_move(*board, move);
        int used = 0;
        const int code = length > kMaxLineWord ? PARSE_SYNTAX : parse_move_text(*board, word, &used, &move);
        if (is_error(code)) {
            log_printf("set_option(): couldn't parse move \"%s\" in bookline (%s)\n", word, error_text(code));
            return;
        }
        // A move that leaves its own king attacked would make the next move a king capture.
        if (!pseudo_legal(*board, move) || leaves_own_king_attacked(*board, move)) {
            log_printf("set_option(): illegal move %s in bookline.\n", word);
            return;
        }
    }
    if (words == 0) {
        log_printf("set_option(): bookline is empty\n");
        return;
    }
    Options& options = g_state.options;
    LineOfPlay* lines = avoid ? options.avoidlines : options.booklines;
    std::int32_t& count = avoid ? options.avoidline_count : options.bookline_count;
    if (count >= kMaxLinesOfPlay) {
        log_printf(avoid ? "set_option(): limit of 128 avoidlines reached. Sorry.\n"
                         : "set_option(): limit of 128 booklines reached. Sorry.\n");
        return;
    }
    log_printf(avoid ? "set_option(): avoidline =  %s\n" : "set_option(): bookline = %s\n", value);
    lines[count].key = board->hash_key;
    lines[count].move = move;
    ++count;
}

} // namespace

std::string unit_text(std::int64_t bytes)
{
    char text[32];
    if (bytes > (1LL << 30))
        std::snprintf(text, sizeof text, "%lldG", static_cast<long long>(bytes >> 30));
    else if (bytes > (1LL << 20))
        std::snprintf(text, sizeof text, "%lldM", static_cast<long long>(bytes >> 20));
    else if (bytes > 1024)
        std::snprintf(text, sizeof text, "%lldK", static_cast<long long>(bytes >> 10));
    else
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(bytes));
    return text;
}

bool set_int_option(const char* value, const char* name, std::int32_t minimum, std::int32_t maximum,
                    std::int32_t* target)
{
    char* end = nullptr;
    errno = 0;
    long scanned = std::strtol(value, &end, 10);
    if (end == value || errno == ERANGE || scanned < INT32_MIN || scanned > INT32_MAX) {
        log_printf("set_option(): couldn't scan integer for option %s from buffer \"%s\"", name, value);
        return false;
    }
    // The size letters shift within 32 bits, as the option values are 32-bit.
    std::uint32_t bits = static_cast<std::uint32_t>(scanned);
    switch (std::tolower(static_cast<unsigned char>(*end))) {
    case 'k': bits <<= 10; break;
    case 'm': bits <<= 20; break;
    case 'g': bits <<= 30; break;
    default: break;
    }
    const std::int32_t number = static_cast<std::int32_t>(bits);
    if (number < minimum || number > maximum) {
        log_printf("set_option(): value %d out of range [%d,%d] for option %s\n", number, minimum, maximum, name);
        return false;
    }
    if (number == *target)
        return false;
    if (number >= 1024)
        log_printf("set_option(): %s = %d (%s)\n", name, number, unit_text(number).c_str());
    else
        log_printf("set_option(): %s = %d \n", name, number);
    *target = number;
    return true;
}

bool int_option_range(const char* name, std::int32_t& minimum, std::int32_t& maximum)
{
    const OptionSpec* spec = find_option(name);
    if (spec == nullptr || spec->kind == Kind::BookLine || spec->kind == Kind::AvoidLine || spec->kind == Kind::Text)
        return false;
    minimum = spec->minimum;
    maximum = spec->maximum;
    return true;
}

void set_option(const char* value_text, const char* name_text)
{
    char name[kMaxOptionText + 1];
    char value[kMaxOptionText + 1];
    copy_trimmed(name, name_text);
    copy_trimmed(value, value_text);
    if (strcasecmp(value, "true") == 0)
        std::strcpy(value, "1");
    else if (strcasecmp(value, "false") == 0)
        std::strcpy(value, "0");

    const OptionSpec* spec = find_option(name);
    if (spec == nullptr) {
        log_printf("set_option: unknown option %s\n", name);
        return;
    }

    Options& options = g_state.options;
    bool changed = false;
    switch (spec->kind) {
    case Kind::BookLine:
    case Kind::AvoidLine:
        set_line_of_play(value, spec->kind == Kind::AvoidLine);
        return;
    case Kind::Text:
        if (spec->effect == Effect::Book) {
            copy_bounded(options.book, sizeof options.book, value);
            log_printf("set_option(): book = %s\n", options.book);
        } else {
            tablebase_init(options.usetb, value, options.tbcache);
        }
        return;
    case Kind::Plain:
        changed = set_int_option(value, spec->keyword, spec->minimum, spec->maximum, &(options.*spec->field));
        break;
    case Kind::QuarterPlies:
    case Kind::Weight: {
        std::int32_t& field = options.*spec->field;
        changed = set_int_option(value, spec->keyword, spec->minimum, spec->maximum, &field);
        if (changed)
            field = spec->kind == Kind::QuarterPlies ? field * 4 : field * 128 / 100;
        break;
    }
    case Kind::EveryValue: {
        std::int32_t taken = INT32_MIN; // below every range: any valid value counts as new
        changed = set_int_option(value, spec->keyword, spec->minimum, spec->maximum, &taken);
        if (changed)
            options.*spec->field = taken;
        break;
    }
    case Kind::Percent: {
        std::int32_t taken = INT32_MIN;
        if (set_int_option(value, spec->keyword, spec->minimum, spec->maximum, &taken))
            options.book_min_win_percent = static_cast<float>(taken);
        return;
    }
    case Kind::Threads: {
        std::int32_t workers = g_state.running_workers;
        if (set_int_option(value, spec->keyword, spec->minimum, spec->maximum, &workers))
            game_set_threads(workers);
        return;
    }
    }
    if (changed && spec->effect == Effect::HashTables)
        hash_resize();
    if (changed && spec->effect == Effect::Tablebases)
        tablebase_init(options.usetb, options.tbpath, options.tbcache);
}

void set_option_defaults()
{
    Options& options = g_state.options;
    for (const OptionSpec& spec : option_table)
        if (spec.field != nullptr)
            options.*spec.field = spec.default_value;
    options.book_min_win_percent = 38.0f;
    options.tbpath[0] = '\0';
    options.book[0] = '\0';
    copy_bounded(options.kibitz_word, sizeof options.kibitz_word, "kibitz");
    options.bookline_count = 0;
    options.avoidline_count = 0;
}

void parse_options_file()
{
    set_option_defaults();
    std::FILE* file = std::fopen(kOptionsFileName, "r");
    if (file == nullptr) {
        log_printf("parse_options_file(): couldn't open %s, using defaults.\n", kOptionsFileName);
        return;
    }
    char line[kMaxOptionText + 2];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        std::size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] != '\n') {
            // Skip the rest of an overlong line rather than read it as a new one.
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {
            }
        }
        if (char* comment = std::strchr(line, '#'))
            *comment = '\0';
        const char* p = line;
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == '\0')
            continue;
        const char* word_end = p;
        while (*word_end != '\0' && !std::isspace(static_cast<unsigned char>(*word_end)))
            ++word_end;
        char key[129];
        std::size_t key_length = static_cast<std::size_t>(word_end - p);
        if (key_length > 128)
            key_length = 128;
        std::memcpy(key, p, key_length);
        key[key_length] = '\0';
        const char* value = *word_end != '\0' ? word_end + 1 : word_end;
        set_option(value, key);
    }
    g_book = book_open(g_state.options.book);
    std::fclose(file);
}

} // namespace brint
