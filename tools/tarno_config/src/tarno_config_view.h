#pragma once
// The settings form: tabs "Winboard" and "UCI" over one set of controls that
// edit a copy of the selected tab's block.

#include <QWidget>

#include "docview/document.h"
#include "tarno_settings/protocol_config.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace tarno_config {

class CTarnoConfigDoc;
class SpinEdit;

class CTarnoConfigView : public QWidget, public docview::View {
public:
    explicit CTarnoConfigView(CTarnoConfigDoc& document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    QWidget* Widget() override { return this; }

    // store true: read the controls into the selected tab's block (false,
    // after the validation message, when a number is refused); store false:
    // show the selected tab's block. Nothing happens before the first update.
    bool TransferBlock(bool store);

    const tarno_settings::ProtocolConfig& EditedBlock() const { return edited_; }

private:
    // In the order of the picker table.
    enum class Picker { Book, Log, BookLearning, PosLearning, Tablebases };

    // Shows the edited block (save false) or reads the controls into it in
    // the exchange order; reading stops at the first refused number.
    bool DoDataExchange(bool save);
    bool ReadNumber(SpinEdit* edit, std::int32_t& value);
    void OnTabChanged(int index);
    void OnPicker(Picker picker);

    CTarnoConfigDoc& document_;
    tarno_settings::ProtocolConfig edited_;
    int shownTab_ = -1;

    QTabBar* tabs_;
    QCheckBox* bookEnabled_;
    QLineEdit* bookFile_;
    QPushButton* bookPicker_;
    QCheckBox* logEnabled_;
    QLineEdit* logFile_;
    QPushButton* logPicker_;
    QCheckBox* bookLearningEnabled_;
    QLineEdit* bookLearningFile_;
    QPushButton* bookLearningPicker_;
    QCheckBox* posLearningEnabled_;
    QLineEdit* posLearningFile_;
    QPushButton* posLearningPicker_;
    QCheckBox* tablebasesEnabled_;
    QLineEdit* tablebasesPath_;
    QPushButton* tablebasesPicker_;
    SpinEdit* tablebasesHash_;
    QComboBox* diskType_;
    SpinEdit* hashSize_;
    QComboBox* cpuAmount_;
    QCheckBox* resignEnabled_;
    SpinEdit* resignValue_;
    SpinEdit* contemptValue_;
};

} // namespace tarno_config
