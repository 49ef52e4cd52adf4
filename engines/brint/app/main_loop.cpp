#include "app/main_loop.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/command_table.h"
#include "app/engine_state.h"
#include "app/input_lines.h"
#include "app/game.h"
#include "app/log.h"
#include "app/options.h"
#include "app/search_control.h"
#include "board/tables.h"
#include "eval/eval_sets.h"
#include "hash/hash_tables.h"
#include "search/search_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/input.h"
#include "platform/sync.h"
#include "tablebase/tablebase.h"

namespace brint {

namespace {

// The longest wait of one pass; input, a published record and a limit end it sooner.
constexpr int kPollIntervalMs = 20;

void run_line(const std::string& line, const CommandTable& table, bool& keep_running)
{
    int offset = 0;
    const CommandEntry* entry = find_command(line.c_str(), table, g_state.mode, &offset);
    if (entry != nullptr)
        execute_command(*entry, line.c_str() + offset, table, keep_running);
    else {
        // Quoted without its line end, so the reply stays on one line.
        const std::size_t length = line.size() - (!line.empty() && line.back() == '\n');
        std::printf("No command \"%.*s\"\n", static_cast<int>(length), line.c_str());
    }
}

std::thread::id main_thread;

// The tablebase library ends the process with std::exit(1) when a table file
// is damaged. The destructor of a joinable worker thread would turn that into
// an abort, so the workers are stopped and joined first; off the main thread
// they cannot be, and the process ends at once with the library's code.
void end_workers_at_exit()
{
    if (g_state.running_workers == 0)
        return;
    if (std::this_thread::get_id() != main_thread)
        terminate_process(1);
    game_set_threads(0);
}

} // namespace

void terminate_process(int code)
{
    platform::flushOutput();
    log_flush();
    _exit(code);
}

void game_init()
{
    main_thread = std::this_thread::get_id();
    std::atexit(end_workers_at_exit);
    g_random.seed(static_cast<std::uint32_t>(platform::wallClockSeconds()));
    init_bitboard_tables();
    init_eval_sets();
    reset_engine_state();
    if (std::FILE* log = std::fopen(kLogFileName, "w"))
        game_add_log(log);
    tablebase_reset();
    parse_options_file();
    if (g_state.running_workers < 1)
        game_set_threads(1);
    hash_resize();
}

int program_main()
{
    platform::ignoreBrokenPipe();
    static CommandTable table;
    build_command_table(table);
    g_monitor_wake = [] { platform::InputReader::standardInput().wake(); };
    game_init();

    platform::InputReader& input = platform::InputReader::standardInput();
    InputLines held;
    std::string line;
    bool keep_running = true;
    for (;;) {
        std::size_t waiting = input.bytesWaiting();
        if (waiting == 0 && input.atEnd() && !held.has_complete_line()) {
            std::printf("PeekNamedPipe:Broken pipe\n");
            terminate_process(0);
        }
        if (waiting == 0 && !held.has_complete_line()) {
            const int wait = monitor_wait_ms(platform::monotonicMs(), kPollIntervalMs);
            if (wait > 0 && input.waitForInput(wait))
                waiting = input.bytesWaiting();
        }
        if (waiting > 0 && held.space() > 0) {
            const std::string bytes = input.readSome(held.space());
            held.append(bytes.data(), bytes.size());
        }
        // After a search has ended (stop code set) one line is taken per pass.
        bool first = true;
        while ((first || g_state.stop_code == STOP_NONE) && held.take(line)) {
            first = false;
            run_line(line, table, keep_running);
        }
        if (g_state.searching) {
            static IterationRecord result;
            if (search_monitor(keep_running, platform::monotonicMs(), result))
                end_of_search(result, g_state.stop_code);
        }
        platform::flushOutput();
        if (!keep_running) {
            game_set_threads(0);
            // The input reader's thread may still wait in a read: end without unwinding.
            terminate_process(0);
        }
    }
}

} // namespace brint
