#pragma once
// Fitting the king's first-rank factors to a file of scored positions.

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace sabeline {

constexpr const char* TUNER_POSITIONS_FILE = "tunning.epd";
constexpr const char* TUNER_LOG_FILE = "tunning.log";

using FactorSet = std::array<int, 8>;
// The error of a factor set; nothing when there are no positions to fit.
using ErrorFunction = std::function<std::optional<double>(const FactorSet&)>;

// `value` with `decimals` digits and a decimal comma.
std::string decimal_comma(double value, int decimals);

// Mean squared difference between the results of "tunning.epd" and the
// logistic curve of a depth-5 search score, with K1 = `set`. Nothing (and
// nothing changed) when the file cannot be read or holds no position.
std::optional<double> tuner_error(const FactorSet& set);

// The coordinate search over the eight factors, starting from K1.
void tune(const ErrorFunction& error);

void error_command(char* line);
void tune_command(char* line);

} // namespace sabeline
