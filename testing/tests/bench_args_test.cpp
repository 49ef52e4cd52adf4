// The benchmarks of testing/bench/ name a bad command line on standard error
// and fail, before their table's header; a relative --bin folder is the one
// of the current folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

const char* const kEngineList =
    "bellowin brint cavore dvin keltu lorwend miret nessary oskal pelgrave posket sabeline tarno torvek velsun "
    "wendimor zebb";
const char* const kBenches[] = {"first_search_bench", "hash_ready_bench", "hash_move_bench", "analysis_switch_bench",
                                "stop_step_bench", "round_robin"};

// Runs `program` with `args`, standard error joined to the output read.
ExitResult runBench(const std::string& program, const std::vector<std::string>& args, const ScratchDir& folder)
{
    std::vector<std::string> words{"-c", "exec \"$0\" \"$@\" 2>&1", programPath(program)};
    words.insert(words.end(), args.begin(), args.end());
    EngineProcess bench;
    EXPECT_TRUE(bench.start("/bin/sh", words, folder.path().string()));
    return bench.readUntilExit();
}

std::string usage(const std::string& program)
{
    return "usage: " + program +
           (program == "round_robin"
                ? " [--bin FOLDER] [--games N] [--base SECONDS] [--inc SECONDS] [--plies N] [--jobs N] [engine...]"
                : " [--bin FOLDER] [engine...]");
}

TEST(BenchArguments, BadNamesAndOptionsAreNamedAndFail)
{
    ScratchDir folder;
    const std::string empty = folder.path().string();
    for (const std::string program : kBenches) {
        struct Case {
            std::vector<std::string> args;
            Lines lines;
        };
        const Case cases[] = {
            {{"nosuchengine"}, {program + ": no engine \"nosuchengine\"; the engines: " + kEngineList}},
            {{"miret", "keltu_perft"}, {program + ": no engine \"keltu_perft\"; the engines: " + kEngineList}},
            {{"--bogus"}, {program + ": unknown option --bogus", usage(program)}},
            {{"miret", "-x"}, {program + ": unknown option -x", usage(program)}},
            {{"--bin"}, {program + ": --bin needs a folder", usage(program)}},
            {{"--bin", empty, "miret"}, {program + ": miret is not built (no program " + empty + "/miret)"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(program + " " + c.args.back());
            const ExitResult result = runBench(program, c.args, folder);
            EXPECT_TRUE(result.exited);
            EXPECT_EQ(result.code, 2);
            EXPECT_EQ(result.lines, c.lines);
        }
        // No default engine in the folder: nothing to measure.
        SCOPED_TRACE(program + " --bin " + empty);
        const ExitResult none = runBench(program, {"--bin", empty}, folder);
        EXPECT_EQ(none.code, 2);
        ASSERT_EQ(none.lines.size(), 1u);
        EXPECT_EQ(none.lines[0].rfind(program + ": none of ", 0), 0u) << none.lines[0];
        EXPECT_TRUE(none.lines[0].ends_with(" is built in " + empty)) << none.lines[0];
    }
}

TEST(BenchArguments, EngineOfTheWrongProtocolIsNamed)
{
    ScratchDir folder;
    const ExitResult result = runBench("analysis_switch_bench", {"tarno", "dvin"}, folder);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.lines, Lines({"analysis_switch_bench: dvin speaks no XBoard; the XBoard engines: brint keltu "
                                   "miret nessary oskal pelgrave tarno torvek wendimor zebb"}));
}

TEST(BenchArguments, RoundRobinOptionValuesAreChecked)
{
    ScratchDir folder;
    const std::string use = usage("round_robin");
    const std::pair<std::vector<std::string>, Lines> cases[] = {
        {{"--games"}, {"round_robin: --games needs a value", use}},
        {{"--jobs", "0"}, {"round_robin: --jobs takes a whole number above 0, not \"0\"", use}},
        {{"--plies", "2.5"}, {"round_robin: --plies takes a whole number above 0, not \"2.5\"", use}},
        {{"--base", "ten"}, {"round_robin: --base takes a number of seconds above 0, not \"ten\"", use}},
        {{"--inc", "-1"}, {"round_robin: --inc takes a number of seconds of 0 or more, not \"-1\"", use}},
        {{"miret"}, {"round_robin: a round robin needs two engines or more"}},
    };
    for (const auto& [args, lines] : cases) {
        SCOPED_TRACE(args.back());
        const ExitResult result = runBench("round_robin", args, folder);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.lines, lines);
    }
}

// A folder "bin" inside `folder` with links to the built programs of `names`.
std::string binFolder(const ScratchDir& folder, const std::vector<std::string>& names)
{
    const std::filesystem::path bin = folder.path() / "bin";
    std::filesystem::create_directory(bin);
    for (const std::string& name : names)
        std::filesystem::create_symlink(programPath(name), bin / name);
    return bin.string();
}

bool anyLineHas(const Lines& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
}

// Run from the folder that holds bin/, "--bin bin" started no engine: every
// game was lost by a failed start, with status 0.
TEST(BenchArguments, ARelativeFolderIsTakenFromTheCurrentFolder)
{
    ScratchDir folder;
    binFolder(folder, {"miret", "velsun"});
    for (const std::string bin : {"bin", "./bin", "bin/"}) {
        SCOPED_TRACE(bin);
        const ExitResult result = runBench("round_robin", {"--bin", bin, "--plies", "1", "miret", "velsun"}, folder);
        EXPECT_EQ(result.code, 0);
        EXPECT_FALSE(anyLineHas(result.lines, "did not start"));
        EXPECT_TRUE(anyLineHas(result.lines, "miret - velsun (e2e4 e7e5 g1f3 b8c6): 1/2-1/2, ply cap"));
    }
}

// A program the system cannot run is named before any table, as a misspelt
// engine is, and fails every benchmark.
TEST(BenchArguments, AProgramThatCannotStartIsNamedAndFails)
{
    ScratchDir folder;
    const std::string program = binFolder(folder, {}) + "/miret";
    folder.write("bin/miret", "not a program\n");
    ::chmod(program.c_str(), 0755);
    const std::string full = (std::filesystem::canonical(folder.path()) / "bin" / "miret").string();
    for (const std::string bench : kBenches) {
        SCOPED_TRACE(bench);
        const ExitResult result = runBench(bench, {"--bin", "bin", "miret", "velsun"}, folder);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.lines, Lines({bench + ": miret cannot start (program " + full + ")"}));
    }
}

// An engine that ends at once plays no game: the round robin names it and fails.
TEST(BenchArguments, RoundRobinNamesAnEngineThatDidNotStart)
{
    ScratchDir folder;
    const std::string bin = binFolder(folder, {"miret"});
    std::filesystem::create_symlink("/bin/true", bin + "/velsun");
    const ExitResult result = runBench("round_robin", {"--bin", bin, "--plies", "1", "miret", "velsun"}, folder);
    EXPECT_EQ(result.code, 1);
    ASSERT_FALSE(result.lines.empty());
    EXPECT_EQ(result.lines.back(), "round_robin: velsun did not start in 2 games (program " + bin + "/velsun)");
}

} // namespace
} // namespace enginetest
