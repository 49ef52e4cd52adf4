#include "testing/xboard_features.h"

namespace enginetest {

bool parseXboardFeatures(const std::string& line, XboardFeatures& features)
{
    if (line.rfind("feature ", 0) != 0)
        return false;
    bool done = false;
    std::size_t i = 8;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        std::size_t eq = line.find('=', i);
        if (eq == std::string::npos)
            break;
        std::string name = line.substr(i, eq - i);
        std::string value;
        i = eq + 1;
        if (i < line.size() && line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            value = line.substr(i + 1, (close == std::string::npos ? line.size() : close) - i - 1);
            i = close == std::string::npos ? line.size() : close + 1;
        } else {
            std::size_t end = line.find(' ', i);
            value = line.substr(i, (end == std::string::npos ? line.size() : end) - i);
            i = end == std::string::npos ? line.size() : end;
        }
        bool on = value == "1";
        if (name == "ping")
            features.ping = on;
        else if (name == "usermove")
            features.usermove = on;
        else if (name == "setboard")
            features.setboard = on;
        else if (name == "playother")
            features.playother = on;
        else if (name == "analyze") {
            features.analyze = on;
            features.analyzeSaid = on;
        }
        else if (name == "variants")
            features.variants = value;
        else if (name == "colors")
            features.colors = on;
        else if (name == "done")
            done = on;
    }
    return done;
}

bool readXboardFeatures(EngineProcess& engine, XboardFeatures& features, std::vector<std::string>& read,
                        Milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
        auto line = left.count() > 0 ? engine.readLine(left) : std::nullopt;
        if (!line)
            return !engine.outputEnded();
        read.push_back(*line);
        if (parseXboardFeatures(*line, features))
            return true;
    }
}

} // namespace enginetest
