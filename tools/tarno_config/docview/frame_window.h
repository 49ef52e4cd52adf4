#pragma once
// Main window of a single-document program: new, open, save, save as, the
// recent-file list and files dropped onto the window.

#include <QList>
#include <QMainWindow>
#include <QStringList>

#include "docview/document.h"

class QAction;
class QMenu;

namespace docview {

class FrameWindow : public QMainWindow {
public:
    static constexpr int kMaxRecentFiles = 10;

    FrameWindow(const DocumentTemplate& documentTemplate, Document& document, View& view);

    bool NewDocument();
    // quietWhenMissing: a missing file fails without a message.
    bool OpenDocument(const QString& path, bool quietWhenMissing = false);
    void OpenWithDialog();
    bool SaveDocument();
    bool SaveDocumentAs();

    QStringList RecentFiles() const;
    const DocumentTemplate& Template() const { return template_; }

protected:
    // Shows the recent files in menu before `before`, or the disabled
    // placeholder while the list is empty.
    void InstallRecentFileList(QMenu* menu, QAction* before, const QString& placeholder);
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Opened(const QString& path);
    void UpdateTitle();
    void StoreRecentFiles(const QStringList& files);
    void AddRecentFile(const QString& path);
    void RebuildRecentFileMenu();
    QString FileFilter() const;

    DocumentTemplate template_;
    Document& document_;
    View& view_;
    QMenu* recentMenu_ = nullptr;
    QAction* recentBefore_ = nullptr;
    QString recentPlaceholder_;
    QList<QAction*> recentActions_;
};

} // namespace docview
