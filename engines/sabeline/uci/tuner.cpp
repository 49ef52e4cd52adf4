#include "uci/tuner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "eval/weights.h"
#include "io/io.h"
#include "moves/movegen.h"
#include "search/control.h"
#include "search/root.h"
#include "search/search.h"
#include "search/tt.h"

namespace sabeline {

namespace {

constexpr double MIN_GAIN = 0.0000001;

FactorSet current_factors()
{
    FactorSet set;
    for (int i = 0; i < 8; ++i)
        set[i] = K1[i];
    return set;
}

std::string factor_text(const FactorSet& set)
{
    std::string text;
    for (int v : set)
        text += std::to_string(v) + ", ";
    return text;
}

void write_listing(const FactorSet& set)
{
    write_out("\nBest found:\n%s\n", factor_text(set).c_str());
}

// Appends one entry to the tuner's log; skipped when it cannot be opened.
void append_tuner_log(const std::string& text)
{
    std::FILE* file = std::fopen(TUNER_LOG_FILE, "a+");
    if (!file)
        return;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

void log_best(double e, const FactorSet& set)
{
    append_tuner_log("\nBest found E=" + decimal_comma(e, 7) + ":\n" + factor_text(set) + "\n");
}

// The lines of the positions file; nothing when it cannot be opened.
std::optional<std::vector<std::string>> read_positions()
{
    std::FILE* file = std::fopen(TUNER_POSITIONS_FILE, "r");
    if (!file)
        return std::nullopt;
    std::vector<std::string> lines;
    char buffer[1000];
    while (read_text_line(file, buffer, sizeof buffer))
        if (buffer[0] != '\0')
            lines.emplace_back(buffer);
    std::fclose(file);
    return lines;
}

} // namespace

std::string decimal_comma(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (char* point = std::strchr(text, '.'))
        *point = ',';
    return text;
}

std::optional<double> tuner_error(const FactorSet& set)
{
    std::optional<std::vector<std::string>> lines = read_positions();
    if (!lines) {
        send("cannot open %s", TUNER_POSITIONS_FILE);
        return std::nullopt;
    }
    if (lines->empty()) {
        send("no positions in %s", TUNER_POSITIONS_FILE);
        return std::nullopt;
    }
    for (int i = 0; i < 8; ++i)
        K1[i] = set[i];
    init_eval_tables();
    set_start_position();
    start_search_clock();
    for (PvRow& row : pv_rows)
        row.count = 0;
    tt_new_search();
    reset_history();

    double e = 0.0;
    int n = 0, i = 0;
    for (const std::string& line : *lines) {
        parse_fen(line.c_str());
        const char* semicolon = std::strchr(line.c_str(), ';');
        int result = semicolon ? static_cast<int>(std::strtol(semicolon + 1, nullptr, 10)) : 0;
        search_control.root_ply = static_cast<std::uint16_t>(board.ply_index);
        int a = pv_search(5, -INFINITE_SCORE, INFINITE_SCORE);
        ++n;
        ++i;
        if (is_mate_score(a))
            continue;
        double s = 1.0 / (1.0 + std::pow(10.0, a * -0.0025));
        e += (result - s) * (result - s);
        if (i >= 1000) {
            write_out("%d E=%s\n", n, decimal_comma(e / n, 7).c_str());
            i = 0;
        }
    }
    double error = e / n;
    write_out("\nError = %s\n", decimal_comma(error, 7).c_str());
    write_out("\nPositions = %d\n", static_cast<int>(static_cast<std::uint32_t>(search_control.nodes)));
    return error;
}

void tune(const ErrorFunction& error)
{
    FactorSet best = current_factors();
    write_out("Initial guess:\n");
    write_listing(best);
    std::optional<double> first = error(best);
    if (!first)
        return;
    double e = *first;
    write_listing(best);
    log_best(e, best);

    int steps[8];
    for (int& s : steps)
        s = 1;
    int count = 0;
    auto all_zero = [&] {
        for (int s : steps)
            if (s != 0)
                return false;
        return true;
    };
    for (;;) {
        if (all_zero())
            for (int& s : steps)
                s = 1;
        bool improved = false;
        for (;;) {
            if (all_zero())
                break;
            ++count;
            for (int k = 1; k <= 8; ++k) {
                int p = k - 1;
                if (steps[p] == 0)
                    continue;
                FactorSet trial = best;
                int v = best[p];
                if (v < 1)
                    steps[p] = 1;
                int b = steps[p];
                bool taken = false;
                double g = 0.0;
                auto attempt = [&](int t) {
                    if (t < 0)
                        return false;
                    trial[p] = t;
                    write_out("\nIteration %d\n", count);
                    write_out("Param: %d (of %d)= %d\n", p, 8, t);
                    std::optional<double> result = error(trial);
                    if (!result || e - *result < MIN_GAIN)
                        return false;
                    g = *result;
                    return true;
                };
                if (attempt(v + b)) {
                    taken = true;
                } else {
                    steps[p] = -b;
                    if (attempt(v - b))
                        taken = true;
                    else
                        steps[p] = 0;
                }
                if (taken) {
                    best = trial;
                    e = g;
                    write_listing(best);
                    log_best(e, best);
                    improved = true;
                }
                std::string report = "\nGradient after Iteration " + std::to_string(count) + " param " +
                                     std::to_string(k) + ":\n";
                for (int s : steps)
                    report += std::to_string(s) + ", ";
                report += "\n";
                write_out("%s", report.c_str());
                append_tuner_log(report);
            }
        }
        if (!improved)
            break;
    }
    write_out("\nEND. Best Error = %s", decimal_comma(e, 6).c_str());
    write_listing(best);
    log_best(e, best);
}

void error_command(char*)
{
    if (std::optional<double> e = tuner_error(current_factors()))
        send("Error: %s", decimal_comma(*e, 6).c_str());
}

void tune_command(char*)
{
    tune(tuner_error);
}

} // namespace sabeline
