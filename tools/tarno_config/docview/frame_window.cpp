#include "docview/frame_window.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include "docview/dialogs.h"

namespace docview {

namespace {

const char* const kRecentGroup = "Recent File List";

} // namespace

FrameWindow::FrameWindow(const DocumentTemplate& documentTemplate, Document& document, View& view)
    : template_(documentTemplate), document_(document), view_(view)
{
    setAcceptDrops(true);
}

bool FrameWindow::NewDocument()
{
    if (!document_.OnNewDocument())
        return false;
    view_.OnInitialUpdate();
    UpdateTitle();
    return true;
}

bool FrameWindow::OpenDocument(const QString& path, bool quietWhenMissing)
{
    QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        if (!(quietWhenMissing && !info.exists()))
            ShowMessage(this, QString("Cannot open \"%1\".").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!document_.OnOpenDocument(info.absoluteFilePath()))
        return false;
    Opened(info.absoluteFilePath());
    view_.OnInitialUpdate();
    return true;
}

void FrameWindow::OpenWithDialog()
{
    FileRequest request;
    request.kind = FileRequest::Kind::Open;
    request.title = "Open";
    request.filter = FileFilter();
    request.defaultSuffix = template_.extension.mid(1);
    if (auto path = PickFile(this, request))
        OpenDocument(*path);
}

bool FrameWindow::SaveDocument()
{
    if (document_.PathName().isEmpty())
        return SaveDocumentAs();
    if (!document_.OnSaveDocument(document_.PathName()))
        return false;
    Opened(document_.PathName());
    return true;
}

bool FrameWindow::SaveDocumentAs()
{
    FileRequest request;
    request.kind = FileRequest::Kind::Save;
    request.title = "Save As";
    request.filter = FileFilter();
    request.defaultSuffix = template_.extension.mid(1);
    request.initialName = document_.PathName().isEmpty() ? template_.newFileBaseName + template_.extension
                                                         : document_.PathName();
    request.confirmOverwrite = true;
    auto path = PickFile(this, request);
    if (!path)
        return false;
    QString absolute = QFileInfo(*path).absoluteFilePath();
    if (!document_.OnSaveDocument(absolute))
        return false;
    Opened(absolute);
    return true;
}

void FrameWindow::Opened(const QString& path)
{
    document_.SetPathName(path);
    AddRecentFile(path);
    UpdateTitle();
}

void FrameWindow::UpdateTitle()
{
    QString name = document_.PathName().isEmpty() ? template_.newFileBaseName
                                                  : QFileInfo(document_.PathName()).fileName();
    setWindowTitle(name + " - " + template_.windowTitle);
}

QString FrameWindow::FileFilter() const
{
    return template_.filterName + ";;All Files (*.*)";
}

QStringList FrameWindow::RecentFiles() const
{
    QSettings settings;
    settings.beginGroup(kRecentGroup);
    QStringList files;
    for (int i = 1; i <= kMaxRecentFiles; ++i) {
        QString file = settings.value(QString("File%1").arg(i)).toString();
        if (!file.isEmpty())
            files << file;
    }
    return files;
}

void FrameWindow::StoreRecentFiles(const QStringList& files)
{
    QSettings settings;
    settings.beginGroup(kRecentGroup);
    for (int i = 1; i <= kMaxRecentFiles; ++i) {
        QString key = QString("File%1").arg(i);
        if (i <= files.size())
            settings.setValue(key, files[i - 1]);
        else
            settings.remove(key);
    }
    RebuildRecentFileMenu();
}

void FrameWindow::AddRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxRecentFiles)
        files.removeLast();
    StoreRecentFiles(files);
}

void FrameWindow::InstallRecentFileList(QMenu* menu, QAction* before, const QString& placeholder)
{
    recentMenu_ = menu;
    recentBefore_ = before;
    recentPlaceholder_ = placeholder;
    RebuildRecentFileMenu();
}

void FrameWindow::RebuildRecentFileMenu()
{
    if (!recentMenu_)
        return;
    for (QAction* action : recentActions_) {
        recentMenu_->removeAction(action);
        action->deleteLater();
    }
    recentActions_.clear();
    QStringList files = RecentFiles();
    if (files.isEmpty()) {
        auto* placeholder = new QAction(recentPlaceholder_, recentMenu_);
        placeholder->setEnabled(false);
        recentActions_ << placeholder;
    }
    for (int i = 0; i < files.size(); ++i) {
        QString path = files[i];
        auto* action = new QAction(QString("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)), recentMenu_);
        action->setStatusTip("Open this file");
        connect(action, &QAction::triggered, this, [this, path] {
            if (!OpenDocument(path)) {
                QStringList remaining = RecentFiles();
                remaining.removeAll(path);
                StoreRecentFiles(remaining);
            }
        });
        recentActions_ << action;
    }
    recentMenu_->insertActions(recentBefore_, recentActions_);
}

void FrameWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FrameWindow::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            OpenDocument(url.toLocalFile());
            event->acceptProposedAction();
            return;
        }
    }
}

} // namespace docview
