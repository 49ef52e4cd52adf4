// Writes a picture of each tab of the configuration tool, as it shows the
// defaults, into the folder named by the first argument.
#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <QTemporaryDir>

#include "main_frame.h"
#include "tarno_config_app.h"
#include "tarno_config_view.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QString target = argc > 1 ? QDir(argv[1]).absolutePath() : QDir::currentPath();
    QTemporaryDir empty; // start without a configuration file
    QDir::setCurrent(empty.path());
    tarno_config::CTarnoConfigApp program;
    if (!program.InitInstance({}))
        return 1;
    auto* tabs = program.View().findChild<QTabBar*>("tabs");
    const struct { int index; const char* file; } shots[] = {{0, "winboard-tab.png"}, {1, "uci-tab.png"}};
    for (const auto& shot : shots) {
        tabs->setCurrentIndex(shot.index);
        QApplication::processEvents();
        if (!program.Frame().grab().save(QDir(target).filePath(shot.file)))
            return 1;
    }
    return 0;
}
