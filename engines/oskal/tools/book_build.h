// Book builder: "Oskal.bok" from lines of coordinate moves played from the start position.
#pragma once

#include <string>
#include <vector>

namespace oskal {

// Each line: moves separated by blanks, each one legal in the position the
// moves before it reach. A move ending in "?" is a second choice, one ending
// in "~" is offered only under a strength limit. "#" starts a comment line.
// Positions with Black to move are stored mirrored. Entries repeated across
// lines are stored once. The file is written under a temporary name and
// renamed; false with `error` set on a bad move or a failed write.
bool BuildBook(const std::vector<std::string>& lines, const std::string& path, std::string& error);

}  // namespace oskal
