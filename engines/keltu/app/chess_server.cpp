#include "app/chess_server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/text.h"
#include "platform/console.h"

namespace keltu {

namespace {

constexpr const char* versionText = "1.597f";
constexpr const char* usersFile = "ud.txt";

bool readFile(const char* name, std::string& out) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Names enter a server command and the user file: letters, digits, '_' and '-'.
bool nameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

std::string takeName(std::string_view text, std::size_t from) {
    std::string name;
    for (std::size_t i = from; i < text.size() && name.size() < ChessServerData::nameLimit; ++i) {
        if (!nameCharacter(text[i])) break;
        name.push_back(text[i]);
    }
    return name;
}

void sayLine(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    platform::flushOutput();
}

} // namespace

ChessServerData::ChessServerData() {
    std::string text;
    if (readFile("sda.ini", text) || readFile("ics.ini", text)) applyIni(text);
    if (capacity_ > 0 && readFile(usersFile, text)) readUsers(text);
}

void ChessServerData::applyIni(std::string_view text) {
    text = text.substr(0, std::min<std::size_t>(text.size(), 1000));
    std::string* texts[4] = {&nameSay_, &resultSay_, &resultTell_, &listPrefix_};
    int k = 0;
    for (std::size_t i = text.find('='); i != std::string_view::npos && k < 7; i = text.find('=', i + 1)) {
        ++k;
        if (k <= 4) {
            std::size_t start = i + 1;
            while (start < text.size() && text[start] == ' ') ++start;
            if (start >= text.size() || text[start] != '"') continue;
            const std::size_t end = text.find('"', start + 1);
            if (end == std::string_view::npos) continue;
            std::string value(text.substr(start + 1, end - start - 1));
            std::replace(value.begin(), value.end(), '\r', ' ');
            std::replace(value.begin(), value.end(), '\n', ' ');
            value.resize(std::min(value.size(), textLimit));
            *texts[k - 1] = value;
            i = end;
        } else if (k == 5) {
            if (i + 1 < text.size())
                if (const auto n = parseNumber(text, i + 1)) capacity_ = std::clamp(*n, 0, maxUsers);
        } else if (k == 6) {
            if (i + 1 < text.size())
                if (const auto n = parseNumber(text, i + 1)) listVariable_ = *n;
        }
    }
}

void ChessServerData::readUsers(std::string_view text) {
    users_.clear();
    for (std::size_t i = text.find('='); i != std::string_view::npos && static_cast<int>(users_.size()) < maxUsers;
         i = text.find('=', i + 1)) {
        const std::string name = takeName(text, i + 1);
        if (!name.empty()) users_.push_back(name);
    }
    if (static_cast<int>(users_.size()) > capacity_) users_.resize(static_cast<std::size_t>(capacity_));
}

void ChessServerData::setOpponentName(std::string_view line, std::size_t col) { opponent_ = takeName(line, col); }

void ChessServerData::sayName() const {
    if (!nameSay_.empty()) sayLine("tellics say " + nameSay_);
}

void ChessServerData::result(std::string_view line, int engineSide) {
    if (!resultSay_.empty()) sayLine("tellics say " + resultSay_);
    if (!resultTell_.empty()) sayLine("tellics " + resultTell_);
    const bool lost = (engineSide == 0 && line.size() > 7 && line[7] == '0') ||
                      (engineSide == 1 && line.size() > 9 && line[9] == '0');
    if (lost) recordLoss();
}

void ChessServerData::recordLoss() {
    if (capacity_ <= 0 || opponent_.empty()) return;
    const auto found = std::find(users_.begin(), users_.end(), opponent_);
    if (found != users_.end()) users_.erase(found);
    users_.insert(users_.begin(), opponent_);
    if (static_cast<int>(users_.size()) > capacity_) users_.resize(static_cast<std::size_t>(capacity_));
    announceList();
    writeUsers();
}

void ChessServerData::announceList() const {
    std::string line = "tellics set " + std::to_string(listVariable_);
    if (!users_.empty()) {
        line += " " + listPrefix_ + " ";
        for (std::size_t i = 0; i < users_.size(); ++i) {
            if (i > 0) line += i + 1 == users_.size() ? " & " : ", ";
            line += users_[i];
        }
        line += ".";
    }
    sayLine(line);
}

void ChessServerData::greet() const {
    sayLine(std::string("tellics set 1 Keltu ") + versionText + ", by the Keltu developers.");
    if (capacity_ > 0) announceList();
}

void ChessServerData::writeUsers() const {
    const std::string temporary = std::string(usersFile) + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return;
        for (std::size_t i = 0; i < users_.size(); ++i) out << i + 1 << '=' << users_[i] << ".\n";
        if (!out) return;
    }
    std::error_code error;
    std::filesystem::rename(temporary, usersFile, error);
}

} // namespace keltu
