#include "docview/document.h"

#include <QStringList>

namespace docview {

DocumentTemplate::DocumentTemplate(const QString& parts)
{
    QStringList p = parts.split('\n');
    while (p.size() < 7)
        p << QString();
    windowTitle = p[0];
    newFileBaseName = p[2];
    filterName = p[3];
    extension = p[4];
    fileTypeId = p[5];
    fileTypeName = p[6];
}

bool Document::OnNewDocument()
{
    path_.clear();
    modified_ = false;
    return true;
}

} // namespace docview
