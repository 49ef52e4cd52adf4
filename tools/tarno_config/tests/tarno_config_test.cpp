#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "docview/dialogs.h"
#include "main_frame.h"
#include "spin_edit.h"
#include "tarno_config_app.h"
#include "tarno_config_doc.h"
#include "tarno_config_view.h"
#include "tarno_settings/config_file.h"
#include "testing/scratch_dir.h"

namespace {

using tarno_config::CTarnoConfigApp;
using tarno_config::SpinEdit;
using tarno_settings::ProtocolConfig;
using TempDir = enginetest::ScratchDir;

const std::string kDefaultFile = TempDir::read(TARNO_SUPPORT_TEST_DATA "/Tarno.cnfg");

// A configuration file whose blocks differ from the defaults and each other.
std::string ConfigText(int winboardHash, int uciHash, const std::string& extraWinboard = "")
{
    return "<tarno>\n"
           "  <setting protocol=\"uci\" enabled=\"yes\">\n"
           "    <hash size=\"" + std::to_string(uciHash) + "\"/>\n"
           "  </setting>\n"
           "  <setting protocol=\"winboard\" enabled=\"yes\">\n"
           "    <hash size=\"" + std::to_string(winboardHash) + "\"/>\n" + extraWinboard +
           "  </setting>\n"
           "</tarno>\n";
}

class Tool : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.file("")));
        QSettings().clear();
        docview::SetMessageSink([this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); });
        docview::SetFilePicker([this](QWidget*, const docview::FileRequest& request) -> std::optional<QString> {
            requests.push_back(request);
            if (answers.empty())
                return std::nullopt;
            std::optional<QString> answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }

    void TearDown() override
    {
        app.reset();
        docview::SetMessageSink({});
        docview::SetFilePicker({});
        QDir::setCurrent(previousFolder);
    }

    void Start(const QStringList& arguments = {})
    {
        app = std::make_unique<CTarnoConfigApp>();
        ASSERT_TRUE(app->InitInstance(arguments));
    }

    // By object name; dynamic_cast also serves the form's own widget classes.
    template <class Widget>
    Widget* Find(const char* name)
    {
        auto* widget = dynamic_cast<Widget*>(app->View().findChild<QWidget*>(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QLineEdit* Edit(const char* name)
    {
        if (auto* spin = dynamic_cast<SpinEdit*>(app->View().findChild<QWidget*>(name)))
            return spin->Edit();
        return Find<QLineEdit>(name);
    }
    std::string Text(const char* name) { return Edit(name)->text().toStdString(); }
    void Type(const char* name, const char* text)
    {
        Edit(name)->clear();
        QTest::keyClicks(Edit(name), text);
    }
    QCheckBox* Check(const char* name) { return Find<QCheckBox>(name); }
    QComboBox* Combo(const char* name) { return Find<QComboBox>(name); }
    QTabBar* Tabs() { return Find<QTabBar>("tabs"); }
    void SelectTab(int index) { Tabs()->setCurrentIndex(index); }
    void Click(const char* name) { Find<QPushButton>(name)->click(); }

    std::string Title() { return app->Frame().windowTitle().toStdString(); }
    void Save() { app->Frame().SaveAction()->trigger(); }

    // Both blocks as the file on disk holds them.
    void ReadBack(const std::string& path, ProtocolConfig& uci, ProtocolConfig& winboard)
    {
        ASSERT_TRUE(tarno_settings::ReadConfigFile(path.c_str(), uci, winboard)) << path;
    }

    TempDir dir;
    QString previousFolder;
    std::unique_ptr<CTarnoConfigApp> app;
    std::vector<std::string> messages;
    std::vector<docview::FileRequest> requests;
    std::deque<std::optional<QString>> answers;
};

TEST_F(Tool, EmptyFolderShowsDefaultsAndSaveAsWritesTheDefaultFile)
{
    Start();
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(Tabs()->count(), 2);
    EXPECT_EQ(Tabs()->tabText(0).toStdString(), "Winboard");
    EXPECT_EQ(Tabs()->tabText(1).toStdString(), "UCI");
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    EXPECT_EQ(Title(), "Tarno - Tarno Configurator");
    EXPECT_TRUE(Check("bookEnabled")->isChecked());
    EXPECT_EQ(Text("bookFile"), "");
    EXPECT_FALSE(Check("logEnabled")->isChecked());
    EXPECT_EQ(Text("logFile"), "Tarno.log");
    EXPECT_EQ(Text("bookLearningFile"), "TarnoBookLearn.tcbl");
    EXPECT_EQ(Text("posLearningFile"), "TarnoPosLearn.txt");
    EXPECT_EQ(Text("tablebasesPath"), "C:\\TB");
    EXPECT_EQ(Text("tablebasesHash"), "4");
    EXPECT_EQ(Combo("diskType")->currentText().toStdString(), "Desktop");
    EXPECT_EQ(Text("hashSize"), "32");
    EXPECT_EQ(Combo("cpuAmount")->currentText().toStdString(), "1");
    EXPECT_TRUE(Check("resignEnabled")->isChecked());
    EXPECT_EQ(Text("resignValue"), "700");
    EXPECT_EQ(Text("contemptValue"), "0");
    EXPECT_FALSE(Find<QPushButton>("tablebasesPicker")->isVisibleTo(&app->View()));

    std::string path = dir.file("Saved.cnfg");
    answers.push_back(QString::fromStdString(path));
    app->Frame().SaveAsAction()->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, docview::FileRequest::Kind::Save);
    EXPECT_EQ(requests[0].filter.toStdString(), "Tarno Config Files (*.cnfg);;All Files (*.*)");
    EXPECT_EQ(requests[0].defaultSuffix.toStdString(), "cnfg");
    EXPECT_EQ(requests[0].initialName.toStdString(), "Tarno.cnfg");
    EXPECT_EQ(TempDir::read(path), kDefaultFile);
    EXPECT_EQ(Title(), "Saved.cnfg - Tarno Configurator");
    EXPECT_EQ(app->Frame().RecentFiles(), QStringList{QString::fromStdString(path)});
    EXPECT_TRUE(messages.empty());
}

TEST_F(Tool, ExistingConfigurationFileIsLoadedAtStart)
{
    dir.write("Tarno.cnfg", ConfigText(64, 16));
    Start();
    EXPECT_EQ(Title(), "Tarno.cnfg - Tarno Configurator");
    EXPECT_EQ(Text("hashSize"), "64"); // the Winboard block
    SelectTab(1);
    EXPECT_EQ(Text("hashSize"), "16");
    EXPECT_EQ(Text("logFile"), "Tarno.log"); // missing attributes keep defaults
}

TEST_F(Tool, EditsOnBothTabsSurviveSwitchingAndSavingWritesBoth)
{
    std::string path = dir.write("Tarno.cnfg", kDefaultFile);
    Start();
    Type("hashSize", "128");
    Check("bookEnabled")->click();
    Type("logFile", "winboard.log");
    SelectTab(1);
    EXPECT_EQ(Text("hashSize"), "32");
    EXPECT_TRUE(Check("bookEnabled")->isChecked());
    Type("hashSize", "256");
    Check("logEnabled")->click();
    Type("contemptValue", "-50");
    SelectTab(0);
    EXPECT_EQ(Text("hashSize"), "128");
    EXPECT_FALSE(Check("bookEnabled")->isChecked());
    EXPECT_EQ(Text("logFile"), "winboard.log");
    SelectTab(1);
    EXPECT_EQ(Text("hashSize"), "256");
    Type("resignValue", "900"); // still in the form only: saving takes it too

    Save();
    EXPECT_TRUE(requests.empty()); // the file's own name
    ProtocolConfig uci, winboard;
    ReadBack(path, uci, winboard);
    EXPECT_EQ(winboard.hashSize.value, 128);
    EXPECT_FALSE(winboard.bibliothekEnabled.value);
    EXPECT_STREQ(winboard.logFilename.value.Text(), "winboard.log");
    EXPECT_EQ(uci.hashSize.value, 256);
    EXPECT_TRUE(uci.logEnabled.value);
    EXPECT_EQ(uci.contemptValue.value, -50);
    EXPECT_EQ(uci.resignValue.value, 900);
    EXPECT_EQ(winboard.resignValue.value, 700);
}

TEST_F(Tool, DiskTypeAndCpuListsMapToFileValues)
{
    struct Case { int diskIndex; int depth; int cpuIndex; int cpus; };
    const Case cases[] = {{0, 5, 0, 1}, {1, 4, 3, 4}, {2, 3, 7, 8}};
    std::string path = dir.write("Tarno.cnfg", kDefaultFile);
    Start();
    for (const auto& c : cases) {
        Combo("diskType")->setCurrentIndex(c.diskIndex);
        Combo("cpuAmount")->setCurrentIndex(c.cpuIndex);
        Save();
        ProtocolConfig uci, winboard;
        ReadBack(path, uci, winboard);
        EXPECT_EQ(winboard.tablebasesDepth.value, c.depth);
        EXPECT_EQ(winboard.cpuCount.value, c.cpus);
        EXPECT_EQ(uci.tablebasesDepth.value, 4);
    }
    EXPECT_EQ(Combo("diskType")->itemText(2).toStdString(), "Server array");
    EXPECT_EQ(Combo("cpuAmount")->count(), 8);
}

TEST_F(Tool, ValuesOutsideTheListsShowNoSelection)
{
    std::string path = dir.write("Tarno.cnfg", ConfigText(32, 32, "    <tablebases depth=\"7\"/>\n    <MPSetting cpu=\"9\"/>\n"));
    Start();
    EXPECT_EQ(Combo("diskType")->currentIndex(), -1);
    EXPECT_EQ(Combo("cpuAmount")->currentIndex(), -1);
    Save();
    ProtocolConfig uci, winboard;
    ReadBack(path, uci, winboard);
    EXPECT_EQ(winboard.tablebasesDepth.value, 6);
    EXPECT_EQ(winboard.cpuCount.value, 0);
}

TEST_F(Tool, NumbersOutsideTheirRangeAreRefused)
{
    struct Case { const char* field; const char* text; const char* message; };
    const Case cases[] = {
        {"hashSize", "5000", "Please enter an integer between 2 and 1024."},
        {"hashSize", "1", "Please enter an integer between 2 and 1024."},
        {"hashSize", "12abc", "Please enter an integer."},
        {"hashSize", "", "Please enter an integer."},
        {"resignValue", "2001", "Please enter an integer between 0 and 2000."},
        {"contemptValue", "-201", "Please enter an integer between -200 and 200."},
        {"tablebasesHash", "0", "Please enter an integer between 1 and 2048."},
    };
    std::string path = dir.write("Tarno.cnfg", kDefaultFile);
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        std::string before = Text(c.field);
        Type(c.field, c.text);
        messages.clear();
        Save();
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(TempDir::read(path), kDefaultFile); // nothing written
        EXPECT_EQ(Text(c.field), c.text);                 // shown as typed, not clamped

        messages.clear();
        SelectTab(1);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(Tabs()->currentIndex(), 0);
        Type(c.field, before.c_str());
    }
    messages.clear();
    Type("hashSize", " 1024 ");
    Save();
    EXPECT_TRUE(messages.empty());
    ProtocolConfig uci, winboard;
    ReadBack(path, uci, winboard);
    EXPECT_EQ(winboard.hashSize.value, 1024);
}

TEST_F(Tool, SpinButtonsStepWithinTheRange)
{
    Start();
    auto* spin = Find<SpinEdit>("hashSize");
    spin->UpButton()->click();
    EXPECT_EQ(Text("hashSize"), "33");
    QTest::keyClick(spin->Edit(), Qt::Key_Down);
    QTest::keyClick(spin->Edit(), Qt::Key_Down);
    EXPECT_EQ(Text("hashSize"), "31");
    Type("hashSize", "1024");
    spin->UpButton()->click();
    EXPECT_EQ(Text("hashSize"), "1024");
    Type("hashSize", "5000");
    spin->DownButton()->click();
    EXPECT_EQ(Text("hashSize"), "1024");
    Type("contemptValue", "-200");
    Find<SpinEdit>("contemptValue")->DownButton()->click();
    EXPECT_EQ(Text("contemptValue"), "-200");
}

TEST_F(Tool, FilePickers)
{
    struct Case { const char* button; const char* field; const char* suffix; const char* filter; };
    const Case cases[] = {
        {"bookPicker", "bookFile", "tcb", "Tarno Book Files (*.tcb);;All Files (*.*)"},
        {"logPicker", "logFile", "log", "Tarno Log Files (*.log);;All Files (*.*)"},
        {"bookLearningPicker", "bookLearningFile", "tcbl", "Tarno book learning files (*.tcbl);;All Files (*.*)"},
        {"posLearningPicker", "posLearningFile", "txt", "Tarno Learning Files (*.txt);;All Files (*.*)"},
        {"tablebasesPicker", "tablebasesPath", "", ""},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Type(c.field, "current.name");
        Type("resignValue", "650"); // typed elsewhere: a confirmed pick keeps it
        std::string before = Text(c.field);
        requests.clear();
        answers.push_back(std::nullopt);
        Click(c.button);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, docview::FileRequest::Kind::Save);
        EXPECT_FALSE(requests[0].confirmOverwrite);
        EXPECT_EQ(requests[0].defaultSuffix.toStdString(), c.suffix);
        EXPECT_EQ(requests[0].filter.toStdString(), c.filter);
        EXPECT_EQ(Text(c.field), before); // cancelled: nothing changes

        std::string chosen = "/data/chess/" + std::string(c.field) + ".x";
        answers.push_back(QString::fromStdString(chosen));
        Click(c.button);
        EXPECT_EQ(Text(c.field), chosen);
        EXPECT_EQ(Text("resignValue"), "650");
    }
    // The initial names: the setting's value, except the position-learning
    // picker, which always starts at its default name.
    Type("bookFile", "mine.tcb");
    Type("posLearningFile", "other.txt");
    SelectTab(1);
    SelectTab(0);
    requests.clear();
    answers.push_back(std::nullopt);
    Click("bookPicker");
    answers.push_back(std::nullopt);
    Click("posLearningPicker");
    answers.push_back(std::nullopt);
    Click("tablebasesPicker");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].initialName.toStdString(), "mine.tcb");
    EXPECT_EQ(requests[1].initialName.toStdString(), "TarnoPosLearn.txt");
    EXPECT_EQ(requests[2].initialName.toStdString(), "");
}

TEST_F(Tool, FileThatIsNotXmlGivesFailedToOpenFile)
{
    dir.write("Tarno.cnfg", "this is not a configuration file\n");
    Start();
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to open file"});
    EXPECT_EQ(Title(), "Tarno - Tarno Configurator"); // a new document instead
    EXPECT_EQ(Text("hashSize"), "32");

    std::string good = dir.write("good.cnfg", ConfigText(64, 16));
    answers.push_back(QString::fromStdString(good));
    app->Frame().OpenAction()->trigger();
    EXPECT_EQ(Text("hashSize"), "64");
    messages.clear();
    answers.push_back(QString::fromStdString(dir.file("Tarno.cnfg")));
    app->Frame().OpenAction()->trigger();
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to open file"});
    EXPECT_EQ(Text("hashSize"), "64"); // previous values kept
    EXPECT_EQ(Title(), "good.cnfg - Tarno Configurator");
}

TEST_F(Tool, CommandLineFileNewDocumentAndOpeningOnTopOfValues)
{
    std::string first = dir.write("first.cnfg", ConfigText(64, 16));
    Start({QString::fromStdString(first)});
    EXPECT_EQ(Title(), "first.cnfg - Tarno Configurator");
    EXPECT_EQ(Text("hashSize"), "64");

    // A file without the hash element keeps the value the document holds.
    std::string second = dir.write("second.cnfg",
        "<tarno><setting protocol=\"winboard\"><log enabled=\"yes\"/></setting></tarno>\n");
    answers.push_back(QString::fromStdString(second));
    app->Frame().OpenAction()->trigger();
    EXPECT_EQ(Text("hashSize"), "64");
    EXPECT_TRUE(Check("logEnabled")->isChecked());
    EXPECT_EQ(app->Frame().RecentFiles(), (QStringList{QString::fromStdString(second), QString::fromStdString(first)}));

    SelectTab(1);
    app->Frame().NewAction()->trigger();
    EXPECT_EQ(Tabs()->currentIndex(), 1);
    EXPECT_EQ(Text("hashSize"), "32");
    EXPECT_FALSE(Check("logEnabled")->isChecked());
    EXPECT_EQ(Title(), "Tarno - Tarno Configurator");

    // The recent-file entries sit in the File menu and open their file.
    QMenu* file = app->Frame().menuBar()->actions().first()->menu();
    QAction* entry = nullptr;
    for (QAction* action : file->actions())
        if (action->text().startsWith("&2 "))
            entry = action;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(Title(), "first.cnfg - Tarno Configurator");
    EXPECT_EQ(Text("hashSize"), "16"); // UCI tab still selected
}

TEST_F(Tool, MissingCommandLineFileFallsBackToDefaults)
{
    Start({QString::fromStdString(dir.file("absent.cnfg"))});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Cannot open \"", 0), 0u) << messages[0];
    EXPECT_EQ(Title(), "Tarno - Tarno Configurator");
    EXPECT_EQ(Text("hashSize"), "32");
}

TEST_F(Tool, UnwritableFileNameIsRefused)
{
    std::string path = dir.write("Tarno.cnfg", kDefaultFile);
    Start();
    Type("logFile", "a\"b.log");
    Save();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("log/filename"), std::string::npos) << messages[0];
    EXPECT_EQ(TempDir::read(path), kDefaultFile);
}

} // namespace
