#pragma once
// Zebb for the benchmarks: the program in a scratch folder of its own, its
// protocol faults reported on standard error.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace zebbbench {

// The program the benchmarks start (--program, or the built zebb).
inline std::string Program;

struct Engine {
    enginetest::ScratchDir folder;
    enginetest::EngineProcess process;
    bool start() {
        process.onProtocolFault([](const std::string& what) { std::fprintf(stderr, "protocol fault: %s\n", what.c_str()); });
        return process.start(Program, {}, folder.path().string());
    }
    void send(const std::string& line) { process.send(line); }
    std::optional<std::string> until(const std::string& prefix,
                                     enginetest::Milliseconds wait = std::chrono::seconds(30)) {
        return process.expectPrefix(prefix, wait);
    }
};

} // namespace zebbbench
