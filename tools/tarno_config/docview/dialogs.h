#pragma once
// Message boxes and file dialogs behind replaceable hooks, so that tests can
// answer them without a person at the screen.

#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace docview {

struct FileRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString defaultSuffix; // without the dot; empty for none
    QString initialName;
    QString filter;        // "Name (*.x);;All Files (*.*)"; empty for none
    bool confirmOverwrite = false;
};

using FilePicker = std::function<std::optional<QString>(QWidget* parent, const FileRequest& request)>;
using MessageSink = std::function<void(QWidget* parent, const QString& text)>;

// The chosen full path, or nothing when the user cancelled.
std::optional<QString> PickFile(QWidget* parent, const FileRequest& request);
// A modal message with an OK button.
void ShowMessage(QWidget* parent, const QString& text);

// An empty hook restores the standard dialog.
void SetFilePicker(FilePicker picker);
void SetMessageSink(MessageSink sink);

// "Name (*.x)|*.x|All Files (*.*)|*.*|" (description and pattern pairs) to
// the dialog's "Name (*.x);;All Files (*.*)".
QString FilterFromPairs(const QString& pairs);

} // namespace docview
