#pragma once
// The program: document, form and main window, and what it opens at start.

#include <memory>

#include <QStringList>

namespace tarno_config {

class CMainFrame;
class CTarnoConfigDoc;
class CTarnoConfigView;

// The document type's texts: title, names, filter and extension.
extern const char* const kDocumentTemplate;

class CTarnoConfigApp {
public:
    CTarnoConfigApp();
    ~CTarnoConfigApp();

    // Opens the file named by the first argument, else "Tarno.cnfg" in the
    // current folder; a new document with defaults when that fails. False
    // when not even a new document could be made.
    bool InitInstance(const QStringList& arguments);

    CMainFrame& Frame() { return *frame_; }
    CTarnoConfigDoc& Document() { return *document_; }
    CTarnoConfigView& View() { return *view_; }

private:
    std::unique_ptr<CTarnoConfigDoc> document_;
    CTarnoConfigView* view_ = nullptr; // owned by the frame
    std::unique_ptr<CMainFrame> frame_;
};

} // namespace tarno_config
