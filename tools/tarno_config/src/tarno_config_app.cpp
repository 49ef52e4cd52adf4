#include "tarno_config_app.h"

#include <QCoreApplication>
#include <QDir>

#include "main_frame.h"
#include "tarno_config_doc.h"
#include "tarno_config_view.h"
#include "tarno_settings/config_file.h"

namespace tarno_config {

const char* const kDocumentTemplate =
    "Tarno Configurator\n\nTarno\nTarno Config Files (*.cnfg)\n.cnfg\nTarno.Config\nTarno.Config";

CTarnoConfigApp::CTarnoConfigApp() = default;

CTarnoConfigApp::~CTarnoConfigApp()
{
    if (document_)
        document_->SetView(nullptr);
}

bool CTarnoConfigApp::InitInstance(const QStringList& arguments)
{
    // Where the recent-file list is kept.
    QCoreApplication::setOrganizationName("Tarno Configurator");
    QCoreApplication::setApplicationName("TarnoConfig");

    document_ = std::make_unique<CTarnoConfigDoc>();
    view_ = new CTarnoConfigView(*document_);
    frame_ = std::make_unique<CMainFrame>(docview::DocumentTemplate(kDocumentTemplate), *document_, *view_);
    frame_->setCentralWidget(view_);
    document_->SetView(view_);

    QString named;
    for (const QString& argument : arguments) {
        if (!argument.startsWith('-')) {
            named = argument;
            break;
        }
    }
    bool ready = named.isEmpty() ? frame_->OpenDocument(QDir::current().filePath(tarno_settings::kConfigFileName), true)
                                 : frame_->OpenDocument(named);
    if (!ready)
        ready = frame_->NewDocument();
    if (!ready)
        return false;
    frame_->show();
    return true;
}

} // namespace tarno_config
