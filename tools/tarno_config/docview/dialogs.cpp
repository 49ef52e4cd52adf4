#include "docview/dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace docview {

namespace {

FilePicker& PickerHook()
{
    static FilePicker picker;
    return picker;
}

MessageSink& MessageHook()
{
    static MessageSink sink;
    return sink;
}

std::optional<QString> StandardPicker(QWidget* parent, const FileRequest& request)
{
    QFileInfo initial(request.initialName);
    QFileDialog dialog(parent, request.title, initial.isAbsolute() ? initial.absolutePath() : QString(),
                       request.filter);
    bool saving = request.kind == FileRequest::Kind::Save;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (saving && !request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.initialName.isEmpty())
        dialog.selectFile(initial.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

std::optional<QString> PickFile(QWidget* parent, const FileRequest& request)
{
    if (PickerHook())
        return PickerHook()(parent, request);
    return StandardPicker(parent, request);
}

void ShowMessage(QWidget* parent, const QString& text)
{
    if (MessageHook()) {
        MessageHook()(parent, text);
        return;
    }
    QMessageBox::warning(parent, QString(), text, QMessageBox::Ok);
}

void SetFilePicker(FilePicker picker)
{
    PickerHook() = std::move(picker);
}

void SetMessageSink(MessageSink sink)
{
    MessageHook() = std::move(sink);
}

QString FilterFromPairs(const QString& pairs)
{
    QStringList parts = pairs.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& pattern = parts[i + 1];
        if (description.isEmpty())
            continue;
        QString item = description;
        if (!description.contains("(" + pattern + ")"))
            item += " (" + QString(pattern).replace(';', ' ') + ")";
        filters << item;
    }
    return filters.join(";;");
}

} // namespace docview
