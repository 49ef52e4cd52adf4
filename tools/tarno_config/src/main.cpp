#include <QApplication>

#include "tarno_config_app.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    tarno_config::CTarnoConfigApp program;
    if (!program.InitInstance(QApplication::arguments().mid(1)))
        return 1;
    return QApplication::exec();
}
