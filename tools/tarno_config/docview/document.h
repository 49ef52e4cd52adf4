#pragma once
// Document and view of the single-document window framework.

#include <QString>

class QWidget;

namespace docview {

// The texts a document type is registered with, given as one text whose
// parts are separated by line feeds: window title, document name, base name
// of a new file, filter name, extension, file-type identifier, file-type name.
struct DocumentTemplate {
    explicit DocumentTemplate(const QString& parts);

    QString windowTitle;
    QString newFileBaseName;
    QString filterName;
    QString extension; // with its dot
    QString fileTypeId;
    QString fileTypeName;
};

// One document at a time; the frame reuses the same object for every file.
class Document {
public:
    virtual ~Document() = default;

    // Clears the path; derived documents then set their defaults.
    virtual bool OnNewDocument();
    // Reads the file; false keeps the previous content and path.
    virtual bool OnOpenDocument(const QString& path) = 0;
    // Writes the file; false leaves it as it was.
    virtual bool OnSaveDocument(const QString& path) = 0;

    const QString& PathName() const { return path_; }
    void SetPathName(const QString& path) { path_ = path; }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

private:
    QString path_;
    bool modified_ = false;
};

// The window that shows a document.
class View {
public:
    virtual ~View() = default;
    // Called after every new and opened document.
    virtual void OnInitialUpdate() = 0;
    virtual QWidget* Widget() = 0;
};

} // namespace docview
