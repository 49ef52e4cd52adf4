#include "main_frame.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "about_dlg.h"

namespace tarno_config {

// A prompt holds the status-bar text and, after a line feed, the tool tip.
QAction* CMainFrame::Command(const QString& text, const QString& prompt)
{
    auto* action = new QAction(text, this);
    action->setStatusTip(prompt.section('\n', 0, 0));
    if (prompt.contains('\n'))
        action->setToolTip(prompt.section('\n', 1, 1));
    return action;
}

CMainFrame::CMainFrame(const docview::DocumentTemplate& documentTemplate, docview::Document& document,
                       docview::View& view)
    : FrameWindow(documentTemplate, document, view)
{
    setWindowIcon(CAboutDlg::Logo());
    QStyle* style = QApplication::style();
    newAction_ = Command("&New\tStrg+N", "Create a new document\nNew");
    newAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    newAction_->setIcon(style->standardIcon(QStyle::SP_FileIcon));
    openAction_ = Command("&Open...\tStrg+O", "Open an existing config file\nOpen");
    openAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    openAction_->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    saveAction_ = Command("&Save\tStrg+S", "Save the active config file\nSave");
    saveAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAction_->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    saveAsAction_ = Command("Save &as...", "Save the active document with a new name\nSave As");
    auto* addConfig = Command("Add Config...", "Add a configuration\nAdd Config");
    quitAction_ = Command("&Quit", "Quit the program\nQuit");
    aboutAction_ = Command("&Info about Tarno Configiruator...", "Show the program's name and version\nInfo");
    aboutAction_->setIcon(style->standardIcon(QStyle::SP_MessageBoxInformation));

    connect(newAction_, &QAction::triggered, this, [this] { NewDocument(); });
    connect(openAction_, &QAction::triggered, this, [this] { OpenWithDialog(); });
    connect(saveAction_, &QAction::triggered, this, [this] { SaveDocument(); });
    connect(saveAsAction_, &QAction::triggered, this, [this] { SaveDocumentAs(); });
    connect(addConfig, &QAction::triggered, this, [] {}); // reserved command: does nothing
    connect(quitAction_, &QAction::triggered, this, [this] { close(); });
    connect(aboutAction_, &QAction::triggered, this, [this] {
        CAboutDlg about(this);
        about.exec();
    });

    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(newAction_);
    file->addAction(openAction_);
    file->addAction(saveAction_);
    file->addAction(saveAsAction_);
    file->addSeparator();
    file->addAction(addConfig);
    file->addSeparator();
    QAction* beforeQuit = file->addSeparator();
    file->addAction(quitAction_);
    InstallRecentFileList(file, beforeQuit, "Letzte Datei");

    toolBar_ = new QToolBar("Toolbar", this);
    toolBar_->setObjectName("toolBar");
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar_->setIconSize(QSize(16, 15));
    toolBar_->addAction(newAction_);
    toolBar_->addAction(openAction_);
    toolBar_->addAction(saveAction_);
    toolBar_->addSeparator();
    toolBar_->addAction(aboutAction_);
    addToolBar(Qt::TopToolBarArea, toolBar_);

    // Lock-key states cannot be read here; the indicators stay dimmed.
    for (const char* indicator : {"UF", "NUM", "RF"}) {
        auto* label = new QLabel(indicator);
        label->setEnabled(false);
        statusBar()->addPermanentWidget(label);
    }
    statusBar()->showMessage("Ready");

    QMenu* viewMenu = menuBar()->addMenu("&View");
    QAction* toolBarToggle = toolBar_->toggleViewAction();
    toolBarToggle->setText("&Toolbar");
    toolBarToggle->setStatusTip("Show or hide the tool bar");
    viewMenu->addAction(toolBarToggle);
    QAction* statusToggle = viewMenu->addAction("&Statusbar");
    statusToggle->setStatusTip("Show or hide the status bar");
    statusToggle->setCheckable(true);
    statusToggle->setChecked(true);
    connect(statusToggle, &QAction::toggled, statusBar(), &QWidget::setVisible);

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction(aboutAction_);
}

} // namespace tarno_config
