#pragma once
// The main window: menu, tool bar and status bar around the settings form.

#include "docview/frame_window.h"

class QAction;
class QToolBar;

namespace tarno_config {

class CMainFrame : public docview::FrameWindow {
public:
    CMainFrame(const docview::DocumentTemplate& documentTemplate, docview::Document& document, docview::View& view);

    QAction* NewAction() const { return newAction_; }
    QAction* OpenAction() const { return openAction_; }
    QAction* SaveAction() const { return saveAction_; }
    QAction* SaveAsAction() const { return saveAsAction_; }
    QAction* AboutAction() const { return aboutAction_; }
    QAction* QuitAction() const { return quitAction_; }

private:
    QAction* Command(const QString& text, const QString& prompt);

    QAction* newAction_;
    QAction* openAction_;
    QAction* saveAction_;
    QAction* saveAsAction_;
    QAction* aboutAction_;
    QAction* quitAction_;
    QToolBar* toolBar_;
};

} // namespace tarno_config
