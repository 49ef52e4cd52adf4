#include "frontend/protocol_manager.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "book/book_manage.h"
#include "frontend/output.h"
#include "frontend/search_threads.h"
#include "platform/console.h"
#include "platform/input.h"
#include "search/hash_table.h"
#include "search/search.h"
#include "search/search_run.h"
#include "search/search_settings.h"
#include "tarno_support/xml_tree.h"

namespace tarno {

using tarno_support::String;

namespace {

String Concat(const char* a, const String& b)
{
    String s(a);
    s += b;
    return s;
}

String Concat(const char* a, std::int64_t v, const char* tail = "")
{
    String s(a);
    s += String(v);
    s += tail;
    return s;
}

// A size from the configuration file (a "/hash" size is locked and kept) is
// held to the sizes the UCI option offers.
void BoundHashSize(tarno_settings::ProtocolConfig& c)
{
    if (!c.hashSize.locked)
        c.hashSize.value = std::clamp<std::int32_t>(c.hashSize.value, kHashMinMegabytes, kHashMaxMegabytes);
}

} // namespace

String FirstWord(const String& line)
{
    const char* t = line.Text();
    int i = 0;
    while (t[i] != '\0' && static_cast<signed char>(t[i]) <= 32)
        ++i;
    int start = i;
    while (t[i] != '\0' && static_cast<signed char>(t[i]) > 32)
        ++i;
    return String(t + start, i - start);
}

ProtocolManager::ProtocolManager()
{
    BookOutput toStdout = [](const char* line) { WriteStdout(String(line)); };
    TheBookManage().output = toStdout;
    TheBookManage().learn.output = toStdout;
    BindSearchThreads();
    searchSettings.cpuCount = 1;
    adapter = std::make_unique<WinboardAdapter>();
    PonderSearch& s = SearchPool(0);
    s.SetOutputAdapter(adapter.get());
    s.SetXBoardMode();
}

ProtocolManager::~ProtocolManager() { SearchPool(0).SetOutputAdapter(nullptr); }

void ProtocolManager::ApplyCommandLine(int argc, char** argv, tarno_settings::ProtocolConfig& config,
                                       String& configFileName)
{
    if (argc <= 1)
        return;
    for (int i = 1; i + 1 < argc; i += 2) {
        String option(argv[i]);
        option.ToLower();
        const char* value = argv[i + 1];
        if (option == "/hash") {
            long n = ParseLong(value);
            if (n >= 1 && n <= 9999 && !config.hashSize.locked) {
                config.hashSize.value = static_cast<std::int32_t>(n);
                config.hashSize.locked = true;
            }
        } else if (option == "/book" || option == "/bibliothek") {
            String word(value);
            String lowered(value);
            lowered.ToLower();
            if (lowered == "on") {
                config.bibliothekEnabled.Set(true);
            } else if (lowered == "off") {
                config.bibliothekEnabled.Set(false);
            } else {
                // The file name keeps its case: names are case-sensitive here.
                config.bibliothekFilename.Set(word);
                config.bibliothekFilename.locked = true;
                config.bibliothekEnabled.Set(true);
            }
            config.bibliothekEnabled.locked = true;
        } else if (option == "/config") {
            configFileName = value;
        } else if (option == "/log") {
            config.logFilename.Set(String(value));
            config.logFilename.locked = true;
            config.logEnabled.Set(true);
            config.logEnabled.locked = true;
            String error;
            if (!OpenLog(config.logFilename.value, &error)) {
                SendOutput(error);
                config.logEnabled.value = false;
                continue;
            }
            String command("Command: ");
            for (int k = 0; k < argc; ++k) {
                command += argv[k];
                command += " ";
            }
            LogLine(command, false);
        } else if (option == "/cpu") {
            if (!config.cpuCount.locked) {
                long n = ParseLong(value);
                config.cpuCount.value = static_cast<std::int32_t>(n < 1 ? 1 : n > 12 ? 12 : n);
                config.cpuCount.locked = true;
            }
        }
    }
}

void ProtocolManager::PrintBanner()
{
    String line(kEngineName);
    line += " (Build ";
    line += String(static_cast<std::int32_t>(kBuildNumber));
    line += ") by the Tarno developers, built-in book by the Tarno developers";
    SendOutput(line);
}

void ProtocolManager::LoadProtocolSetting(const char* protocol)
{
    tarno_support::XMLTree tree;
    if (!tree.Load(configFileName)) {
        String failure = Concat("Failed to open configuration file ", configFileName);
        if (std::strcmp(protocol, "winboard") == 0)
            SendXBoardComment(failure);
        else
            SendOutput(failure);
        return;
    }
    config.ReadFromXml(tree, tarno_settings::ProtocolConfig::BlockPath(protocol));
}

void ProtocolManager::SendXBoardComment(const String& text)
{
    // XBoard takes a line with "not found" for a failed start, and a missing
    // file for one; it ignores "#" comments once the engine has announced them.
    if (!commentsAnnounced_)
        SendOutput(String("feature debug=1"));
    commentsAnnounced_ = true;
    SendOutput(Concat("# ", text));
}

void ProtocolManager::PrintSettings(bool xboard)
{
    PonderSearch& s = SearchPool(0);
    tarno_settings::ProtocolConfig& c = config;
    int cpus = c.cpuCount.value < 1 ? 1 : c.cpuCount.value > 12 ? 12 : c.cpuCount.value;
    s.SetCpuCount(cpus);
    SendOutput(Concat("CPUs used      : ", cpus));
    if (c.logEnabled.value) {
        SendOutput(Concat("Log file       : ", c.logFilename.value));
        String error;
        if (!OpenLog(c.logFilename.value, &error)) {
            SendOutput(error);
            c.logEnabled.value = false;
        }
    } else {
        SendOutput(String("Log file       : disabled"));
    }
    if (c.bibliothekEnabled.value) {
        s.SetMaxBookPly(60);
        SendOutput(Concat("Book file      : ", c.bibliothekFilename.value.Length() == 0 ? String("internal book")
                                                                                        : c.bibliothekFilename.value));
        SendOutput(String("Max. book depth: 60 "));
        s.SetBookFile(c.bibliothekFilename.value.Text());
    } else {
        s.SetMaxBookPly(0);
        SendOutput(String("Book disabled"));
    }
    BoundHashSize(c);
    s.SetHashSize(c.hashSize.value);
    SendOutput(Concat("Hash size      : ", c.hashSize.value));
    s.SetResignEnabled(c.resignEnabled.value);
    if (c.resignEnabled.value) {
        int threshold = 2 * c.resignValue.value;
        if (threshold < 200) {
            SendOutput(String("Error: Resign-Value from config file too small "));
            threshold = 1950;
        }
        s.SetResignValue(threshold);
        SendOutput(Concat("Resign value   : ", c.resignValue.value, " cp"));
    } else {
        SendOutput(String("Resign value   : disabled"));
    }
    s.SetContempt(c.contemptValue.value);
    SendOutput(Concat("Contempt       : ", c.contemptValue.value));
    s.SetTablebaseDepth(c.tablebasesDepth.value);
    SendOutput(Concat("EGTB Horizont  : ", c.tablebasesDepth.value));
    if (c.tablebasesEnabled.value) {
        s.SetTablebaseCache(c.tablebasesHash.value);
        s.SetTablebasePath(c.tablebasesPath.value.Text());
        int men = s.GetTablebaseMen();
        if (men > 0) {
            char memory[64];
            std::snprintf(memory, sizeof memory, "%f", s.GetTablebaseMemory());
            String line(static_cast<std::int32_t>(men));
            line += "-men endgame table bases found, ";
            line += memory;
            line += " MB used for decompression tables";
            SendOutput(line);
        } else {
            if (xboard) {
                SendXBoardComment(String("Engame tables  : not found"));
            } else {
                SendOutput(String("Engame tables  : not found"));
            }
        }
    }
    bool learn = c.posLearningEnabled.value;
    SendOutput(String(learn ? "Pos. learning  : true" : "Pos. learning  : false"));
    s.SetPositionLearning(learn);
    s.SetPositionRecording(learn);
    SendOutput(Concat("Learn filename : ", c.posLearningFilename.value));
    s.SetPositionLearnFile(c.posLearningFilename.value.Text());
    bool bookLearn = c.bookLearningEnabled.value;
    SendOutput(String(bookLearn ? "Book learning  : true" : "Book learning  : false"));
    s.SetBookLearning(bookLearn);
    SendOutput(Concat("Book learn file: ", c.bookLearningFilename.value));
    s.SetBookLearnFile(c.bookLearningFilename.value.Text());
    LogLine(Concat("Check in Q (Nm): ", c.searchTuning[0].value), false);
    s.SetChecksInQuiescenceAfterNullMove(c.searchTuning[0].value);
    LogLine(Concat("Check in Q     : ", c.searchTuning[1].value), false);
    s.SetChecksInQuiescence(c.searchTuning[1].value);
    LogLine(Concat("Nm Threat Ext. : ", c.searchTuning[2].value), false);
    LogLine(Concat("Ext. Factor    : ", c.searchTuning[7].value), false);
    s.SetExtensionFactor(c.searchTuning[7].value);
    if (!s.UsesStandardSettings()) {
        SendOutput(String(""));
        SendOutput(String("Caution, you are not using standard settings. Tarno may play less strong"));
        SendOutput(String(""));
    }
}

void ProtocolManager::CreateUciAdapter()
{
    if (adapter)
        adapter->StopSearch(); // the running search reports through the old adapter
    adapter = std::make_unique<UCIAdapter>();
    PonderSearch& s = SearchPool(0);
    s.SetOutputAdapter(adapter.get());
    s.SetUciMode();
}

String ProtocolManager::ReadInputLine()
{
    platform::InputReader& input = platform::InputReader::standardInput();
    auto readMore = [&input](std::size_t most) {
        std::string more = input.readSome(most);
        if (more.empty()) {
            // No static destructor may run under the live search threads.
            int error = input.readError();
            if (error != 0)
                SendOutput(Concat("Fatal error while reading from sdtin ", String(std::strerror(error))));
            else
                SendOutput(String("Error: EOF encountered, quit program"));
            platform::flushOutput();
            _exit(error != 0 ? 1 : 0);
        }
        return more;
    };
    lineDropped = false;
    while (lineBuffer.find('\n') == std::string::npos) {
        std::size_t n = lineBuffer.size();
        if (n >= kLineBufferSize - 1) {
            // Too long for the buffer: the whole line goes, up to its line feed.
            lineDropped = true;
            lineBuffer.clear();
            for (;;) {
                std::string more = readMore(kLineBufferSize - 1);
                std::size_t end = more.find('\n');
                if (end != std::string::npos) {
                    lineBuffer = more.substr(end + 1);
                    return String("");
                }
            }
        }
        lineBuffer += readMore(kLineBufferSize - 1 - n);
    }
    std::size_t end = lineBuffer.find('\n');
    std::size_t length = end > 0 && lineBuffer[end - 1] == '\r' ? end - 1 : end;
    String out(lineBuffer.data(), static_cast<std::int32_t>(length));
    std::size_t i = end;
    while (i < lineBuffer.size() && static_cast<signed char>(lineBuffer[i]) < 32)
        ++i;
    lineBuffer.erase(0, i);
    return out;
}

int ProtocolManager::RunInputLoop()
{
    lineBuffer.clear();
    BoundHashSize(config);
    SearchPool(0).Initialize(config.hashSize.value);
    for (;;) {
        String line = ReadInputLine();
        if (lineDropped) {
            // Most likely a position too long to hold: refused like any other.
            adapter->SendText(String("Error: Illegal Input, no end-of-line or line too long"));
            adapter->RefusePosition();
            continue;
        }
        LogLine(line, true);
        String word = FirstWord(line);
        if (word == "quit") {
            AbandonRunningSearch(true); // an XBoard think ended by "quit" sends no move
            adapter->EndAllThreads();
            CloseLog();
            return 0;
        }
        if (word == "uci") {
            CreateUciAdapter();
            LoadProtocolSetting("uci");
            PrintSettings(false);
            adapter->SendIdentity(String(kEngineName), config);
        } else if (word == "xboard") {
            adapter->StopSearch(); // the settings replace the hash table and the books a search uses
            SendOutput(String("feature done=0"));
            LoadProtocolSetting("winboard");
            PrintSettings(true);
            adapter->SendIdentity(String(kEngineName), config);
        } else {
            adapter->HandleCommand(line, config);
        }
    }
}

int TarnoMain(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    ProtocolManager manager;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    tarno_settings::ProtocolConfig config;
    ProtocolManager::ApplyCommandLine(argc, argv, config, manager.configFileName);
    manager.config = config;
    manager.PrintBanner();
    int code = manager.RunInputLoop();
    platform::flushOutput();
    return code;
}

} // namespace tarno
