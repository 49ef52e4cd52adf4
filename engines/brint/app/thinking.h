#pragma once
// Thinking output, score texts and the search statistics.

#include <string>

#include "search/search_types.h"

namespace brint {

// A score from White's side unless "scorepov" is on.
std::int32_t score_view(std::int32_t score);
std::string score_text(std::int32_t score);
std::string uci_info_line(const IterationRecord& record);
void print_uci_info(const IterationRecord& record);
std::string xboard_thinking_line(const IterationRecord& record);
std::string think_sprint(const IterationRecord& record);
std::string kibitz_line(const IterationRecord& record, std::uint64_t elapsed_ms);
std::string percent_sprint(std::uint64_t numerator, std::uint64_t denominator);
std::string search_statistics_text(std::uint64_t elapsed_ms);
void log_search_statistics();

// Prints a published record in the current mode's form.
void print_record(const IterationRecord& record);

} // namespace brint
