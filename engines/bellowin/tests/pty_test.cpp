// The program on a pseudo-terminal: console input goes through the reader thread.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "program.h"

namespace bellowin {
namespace {

class Terminal {
public:
    bool start(const std::string& program, const std::string& folder) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
        const std::string slaveName = ptsname(master_);
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            setsid();
            const int slave = open(slaveName.c_str(), O_RDWR);
            if (slave < 0) _exit(127);
            termios t;
            if (tcgetattr(slave, &t) == 0) {
                t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
                tcsetattr(slave, TCSANOW, &t);
            }
            dup2(slave, 0);
            dup2(slave, 1);
            if (slave > 1) close(slave);
            close(master_);
            if (chdir(folder.c_str()) != 0) _exit(127);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }
    ~Terminal() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    void send(const std::string& line) {
        const std::string text = line + "\n";
        if (write(master_, text.data(), text.size()) < 0) ADD_FAILURE() << "write failed";
    }
    // Reads until the output holds `text` (`times` times); false on timeout or end of output.
    bool waitFor(const std::string& text, int ms = static_cast<int>(enginetest::defaultTimeout().count()), int times = 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (count(text) < times) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return false;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    // Exit code, or -1 when the program has not ended within `ms`.
    int exitCode(int ms = static_cast<int>(enginetest::defaultTimeout().count())) {
        for (int waited = 0; waited < ms; waited += 10) {
            int status = 0;
            pollfd p{master_, POLLIN, 0};
            char buffer[4096];
            while (::poll(&p, 1, 0) > 0 && read(master_, buffer, sizeof buffer) > 0) {
            }
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }
    const std::string& output() const { return output_; }
    int count(const std::string& text) const {
        int n = 0;
        for (std::size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) ++n;
        return n;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
};

class Pty : public test::ProgramTest {};

TEST_F(Pty, AnalysisStopsAndQuitEnds) {
    Terminal t;
    ASSERT_TRUE(t.start(enginetest::programPath("bellowin"), folder.path().string()));
    ASSERT_TRUE(t.waitFor("Bellowin 0.5 by Ansel Varga"));
    t.send("a");
    pause(300);
    t.send("s");
    EXPECT_TRUE(t.waitFor("Move: ")) << t.output();
    t.send("e");
    EXPECT_TRUE(t.waitFor("Value (relative to White): 16")) << t.output();
    t.send("q");
    EXPECT_EQ(t.exitCode(), 0);
}

// Lines typed together reach the command handler one by one: "stop" ends the search and
// "isready" is answered, in every round.
TEST_F(Pty, StopAndIsreadyInOneWriteAreBothAnswered) {
    Terminal t;
    ASSERT_TRUE(t.start(enginetest::programPath("bellowin"), folder.path().string()));
    ASSERT_TRUE(t.waitFor("Bellowin 0.5 by Ansel Varga"));
    t.send("uci");
    ASSERT_TRUE(t.waitFor("uciok"));
    t.send("position startpos");
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        t.send("go infinite");
        pause(200);
        t.send("stop\nisready");
        ASSERT_TRUE(t.waitFor("bestmove ", 20000, round)) << t.output();
        ASSERT_TRUE(t.waitFor("readyok", 20000, round)) << t.output();
    }
    t.send("quit");
    EXPECT_EQ(t.exitCode(), 0);
}

}  // namespace
}  // namespace bellowin
