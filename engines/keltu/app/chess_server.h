#pragma once
// Chess-server messages: texts from "sda.ini" (else "ics.ini") sent on
// "name" and "result", and the list of players who beat the engine, kept in
// "ud.txt" and shown in a server variable.

#include <string>
#include <string_view>
#include <vector>

namespace keltu {

class ChessServerData {
public:
    static constexpr std::size_t textLimit = 200;
    static constexpr int maxUsers = 50;
    static constexpr std::size_t nameLimit = 50;

    // Reads the ini file and, when the list is on, "ud.txt" (working folder).
    ChessServerData();

    // Applies an ini text (its first 1000 characters).
    void applyIni(std::string_view text);
    // Reads the names of a user-file text.
    void readUsers(std::string_view text);

    // "name": the opponent's name from `col` on, then the greeting text.
    void setOpponentName(std::string_view line, std::size_t col);
    void sayName() const;
    // "result" (when a name was given): the two messages and, when the engine
    // lost, the list update.
    void result(std::string_view line, int engineSide);
    void greet() const;
    void announceList() const;
    void recordLoss();

    const std::vector<std::string>& users() const { return users_; }
    int capacity() const { return capacity_; }
    int listVariable() const { return listVariable_; }

private:
    void writeUsers() const;

    std::string nameSay_, resultSay_, resultTell_, listPrefix_;
    std::vector<std::string> users_;  // most recent first
    std::string opponent_;
    int capacity_ = 0;
    int listVariable_ = 8;
};

} // namespace keltu
