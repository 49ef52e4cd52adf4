#include "tarno_config_doc.h"

#include <QFile>

#include "docview/dialogs.h"
#include "tarno_config_view.h"
#include "tarno_settings/config_file.h"
#include "text_convert.h"

namespace tarno_config {

bool CTarnoConfigDoc::OnNewDocument()
{
    if (!Document::OnNewDocument())
        return false;
    uci_.SetDefaults();
    winboard_.SetDefaults();
    return true;
}

bool CTarnoConfigDoc::OnOpenDocument(const QString& path)
{
    QByteArray name = QFile::encodeName(path);
    if (!tarno_settings::ReadConfigFile(tarno_support::String(name.constData()), uci_, winboard_)) {
        docview::ShowMessage(view_ ? view_->Widget() : nullptr, "Failed to open file");
        return false;
    }
    if (view_)
        view_->TransferBlock(false);
    return true;
}

bool CTarnoConfigDoc::OnSaveDocument(const QString& path)
{
    if (view_ && !view_->TransferBlock(true))
        return false;
    QByteArray name = QFile::encodeName(path);
    tarno_support::String error = tarno_settings::WriteConfigFile(tarno_support::String(name.constData()), uci_, winboard_);
    if (!error.IsEmpty()) {
        docview::ShowMessage(view_ ? view_->Widget() : nullptr, ToQString(error));
        return false;
    }
    return true;
}

} // namespace tarno_config
