#pragma once
// A log in a scratch folder ("torveklog.txt"), active while the object lives.

#include <fstream>
#include <sstream>
#include <string>

#include "app/console_io.h"
#include "app/log_file.h"
#include "app/settings.h"
#include "tests/scratch.h"

namespace torvek::test {

class ScratchLog {
public:
    ScratchLog()
    {
        Settings.CreateLog = true;
        Settings.LogInSingleFile = true;
        log_.Open();
        Settings.CreateLog = false;
        Settings.LogInSingleFile = false;
        SetActiveLog(&log_);
    }
    ~ScratchLog()
    {
        SetActiveLog(nullptr);
        log_.Close();
    }
    ScratchLog(const ScratchLog&) = delete;
    ScratchLog& operator=(const ScratchLog&) = delete;

    // What the log holds so far.
    std::string Text()
    {
        log_.Flush();
        std::ifstream in(folder_.path() / "torveklog.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    const ScratchFolder& folder() const { return folder_; }

private:
    ScratchFolder folder_; // first: entered before the log opens, left after it closes
    LogFile log_;
};

} // namespace torvek::test
