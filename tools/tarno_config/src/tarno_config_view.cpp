#include "tarno_config_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "docview/dialogs.h"
#include "spin_edit.h"
#include "tarno_config_doc.h"
#include "text_convert.h"

namespace tarno_config {

namespace {

// Disk type list: index = 5 - probing depth.
constexpr int kDiskTypeBase = 5;

template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

QPushButton* PickerButton(const char* name)
{
    auto* button = Named(new QPushButton("..."), name);
    button->setFixedWidth(28);
    return button;
}

int IndexOrNone(int index, int count)
{
    return index >= 0 && index < count ? index : -1;
}

} // namespace

CTarnoConfigView::CTarnoConfigView(CTarnoConfigDoc& document, QWidget* parent)
    : QWidget(parent), document_(document)
{
    tabs_ = Named(new QTabBar, "tabs");
    tabs_->setExpanding(false);
    bookEnabled_ = Named(new QCheckBox("Book"), "bookEnabled");
    bookFile_ = Named(new QLineEdit, "bookFile");
    bookPicker_ = PickerButton("bookPicker");
    logEnabled_ = Named(new QCheckBox("Logfile"), "logEnabled");
    logFile_ = Named(new QLineEdit, "logFile");
    logPicker_ = PickerButton("logPicker");
    bookLearningEnabled_ = Named(new QCheckBox("Book Learning"), "bookLearningEnabled");
    bookLearningFile_ = Named(new QLineEdit, "bookLearningFile");
    bookLearningPicker_ = PickerButton("bookLearningPicker");
    posLearningEnabled_ = Named(new QCheckBox("Pos. Learning"), "posLearningEnabled");
    posLearningFile_ = Named(new QLineEdit, "posLearningFile");
    posLearningPicker_ = PickerButton("posLearningPicker");
    tablebasesEnabled_ = Named(new QCheckBox("Endgame Tables"), "tablebasesEnabled");
    tablebasesPath_ = Named(new QLineEdit, "tablebasesPath");
    tablebasesPicker_ = PickerButton("tablebasesPicker");
    tablebasesPicker_->hide();
    tablebasesHash_ = Named(new SpinEdit, "tablebasesHash");
    diskType_ = Named(new QComboBox, "diskType");
    diskType_->addItems({"Notebook", "Desktop", "Server array"});
    hashSize_ = Named(new SpinEdit, "hashSize");
    cpuAmount_ = Named(new QComboBox, "cpuAmount");
    for (int i = 1; i <= 8; ++i)
        cpuAmount_->addItem(QString::number(i));
    resignEnabled_ = Named(new QCheckBox("Resign (cp)"), "resignEnabled");
    resignValue_ = Named(new SpinEdit, "resignValue");
    contemptValue_ = Named(new SpinEdit, "contemptValue");

    auto* page = new QFrame;
    page->setFrameShape(QFrame::StyledPanel);
    auto* files = new QGridLayout;
    files->addWidget(new QLabel("Leave blank to use internal book:"), 0, 1);
    const struct { QCheckBox* check; QLineEdit* edit; QPushButton* picker; } fileRows[] = {
        {bookEnabled_, bookFile_, bookPicker_},
        {logEnabled_, logFile_, logPicker_},
        {bookLearningEnabled_, bookLearningFile_, bookLearningPicker_},
        {posLearningEnabled_, posLearningFile_, posLearningPicker_},
        {tablebasesEnabled_, tablebasesPath_, tablebasesPicker_},
    };
    int row = 1;
    for (const auto& r : fileRows) {
        files->addWidget(r.check, row, 0);
        files->addWidget(r.edit, row, 1);
        files->addWidget(r.picker, row, 2);
        ++row;
    }
    files->setColumnStretch(1, 1);

    auto* numbers = new QGridLayout;
    numbers->addWidget(new QLabel("EGTBHash  (MB)"), 0, 0);
    numbers->addWidget(tablebasesHash_, 0, 1);
    numbers->addWidget(new QLabel("Disk type"), 0, 3);
    numbers->addWidget(diskType_, 0, 4);
    numbers->addWidget(new QLabel("Main Hash  (MB)"), 1, 0);
    numbers->addWidget(hashSize_, 1, 1);
    numbers->addWidget(new QLabel("CPU-Amount"), 1, 3);
    numbers->addWidget(cpuAmount_, 1, 4);
    numbers->addWidget(resignEnabled_, 2, 0);
    numbers->addWidget(resignValue_, 2, 1);
    numbers->addWidget(new QLabel("Contempt (cp)"), 2, 3);
    numbers->addWidget(contemptValue_, 2, 4);
    numbers->setColumnStretch(2, 1);
    numbers->setColumnMinimumWidth(1, 90);
    numbers->setColumnMinimumWidth(4, 120);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(files);
    pageLayout->addLayout(numbers);
    pageLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(page, 1);
    setMinimumSize(600, 330);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
    connect(bookPicker_, &QPushButton::clicked, this, [this] { OnPicker(Picker::Book); });
    connect(logPicker_, &QPushButton::clicked, this, [this] { OnPicker(Picker::Log); });
    connect(bookLearningPicker_, &QPushButton::clicked, this, [this] { OnPicker(Picker::BookLearning); });
    connect(posLearningPicker_, &QPushButton::clicked, this, [this] { OnPicker(Picker::PosLearning); });
    connect(tablebasesPicker_, &QPushButton::clicked, this, [this] { OnPicker(Picker::Tablebases); });
}

void CTarnoConfigView::OnInitialUpdate()
{
    if (tabs_->count() == 0) {
        QSignalBlocker quiet(tabs_);
        tabs_->insertTab(CTarnoConfigDoc::kWinboardTab, "Winboard");
        tabs_->insertTab(CTarnoConfigDoc::kUciTab, "UCI");
        tabs_->setCurrentIndex(CTarnoConfigDoc::kWinboardTab);
    }
    shownTab_ = tabs_->currentIndex();
    edited_ = document_.Block(shownTab_);
    DoDataExchange(false);
    resignValue_->SetRange(0, 2000);
    hashSize_->SetRange(2, 1024);
    contemptValue_->SetRange(-200, 200);
    tablebasesHash_->SetRange(1, 2048);
    if (QWidget* frame = window(); frame != this) {
        frame->layout()->activate();
        frame->adjustSize();
    }
}

bool CTarnoConfigView::TransferBlock(bool store)
{
    if (tabs_->count() == 0)
        return true;
    if (shownTab_ < 0) {
        DoDataExchange(false);
        return true;
    }
    if (store) {
        if (!DoDataExchange(true))
            return false;
        document_.Block(shownTab_) = edited_;
    } else {
        edited_ = document_.Block(shownTab_);
        DoDataExchange(false);
    }
    return true;
}

void CTarnoConfigView::OnTabChanged(int index)
{
    // The tab being left keeps what the controls show; a refused number
    // keeps the user on that tab.
    if (shownTab_ >= 0 && shownTab_ != index) {
        if (!DoDataExchange(true)) {
            QSignalBlocker quiet(tabs_);
            tabs_->setCurrentIndex(shownTab_);
            return;
        }
        document_.Block(shownTab_) = edited_;
    }
    shownTab_ = index;
    edited_ = document_.Block(index);
    DoDataExchange(false);
}

bool CTarnoConfigView::ReadNumber(SpinEdit* edit, std::int32_t& value)
{
    bool ok = false;
    int number = edit->Edit()->text().trimmed().toInt(&ok);
    QString refusal;
    if (!ok) {
        refusal = "Please enter an integer.";
    } else {
        value = number;
        if (number < edit->Minimum() || number > edit->Maximum())
            refusal = QString("Please enter an integer between %1 and %2.").arg(edit->Minimum()).arg(edit->Maximum());
    }
    if (refusal.isEmpty())
        return true;
    docview::ShowMessage(this, refusal);
    edit->Edit()->setFocus();
    edit->Edit()->selectAll();
    return false;
}

bool CTarnoConfigView::DoDataExchange(bool save)
{
    auto& b = edited_;
    if (!save) {
        bookEnabled_->setChecked(b.bibliothekEnabled.value);
        bookFile_->setText(ToQString(b.bibliothekFilename.value));
        logEnabled_->setChecked(b.logEnabled.value);
        logFile_->setText(ToQString(b.logFilename.value));
        resignEnabled_->setChecked(b.resignEnabled.value);
        resignValue_->Edit()->setText(QString::number(b.resignValue.value));
        hashSize_->Edit()->setText(QString::number(b.hashSize.value));
        contemptValue_->Edit()->setText(QString::number(b.contemptValue.value));
        bookLearningEnabled_->setChecked(b.bookLearningEnabled.value);
        bookLearningFile_->setText(ToQString(b.bookLearningFilename.value));
        posLearningEnabled_->setChecked(b.posLearningEnabled.value);
        posLearningFile_->setText(ToQString(b.posLearningFilename.value));
        tablebasesEnabled_->setChecked(b.tablebasesEnabled.value);
        tablebasesPath_->setText(ToQString(b.tablebasesPath.value));
        tablebasesHash_->Edit()->setText(QString::number(b.tablebasesHash.value));
        diskType_->setCurrentIndex(IndexOrNone(kDiskTypeBase - b.tablebasesDepth.value, diskType_->count()));
        cpuAmount_->setCurrentIndex(IndexOrNone(b.cpuCount.value - 1, cpuAmount_->count()));
        return true;
    }
    b.bibliothekEnabled.Set(bookEnabled_->isChecked());
    b.bibliothekFilename.Set(ToString(bookFile_->text()));
    b.logEnabled.Set(logEnabled_->isChecked());
    b.logFilename.Set(ToString(logFile_->text()));
    b.resignEnabled.Set(resignEnabled_->isChecked());
    if (!ReadNumber(resignValue_, b.resignValue.value))
        return false;
    if (!ReadNumber(hashSize_, b.hashSize.value))
        return false;
    if (!ReadNumber(contemptValue_, b.contemptValue.value))
        return false;
    b.bookLearningEnabled.Set(bookLearningEnabled_->isChecked());
    b.bookLearningFilename.Set(ToString(bookLearningFile_->text()));
    b.posLearningEnabled.Set(posLearningEnabled_->isChecked());
    b.posLearningFilename.Set(ToString(posLearningFile_->text()));
    b.tablebasesEnabled.Set(tablebasesEnabled_->isChecked());
    b.tablebasesPath.Set(ToString(tablebasesPath_->text()));
    if (!ReadNumber(tablebasesHash_, b.tablebasesHash.value))
        return false;
    // No selection reads as index -1: depth 6, count 0.
    b.tablebasesDepth.Set(kDiskTypeBase - diskType_->currentIndex());
    b.cpuCount.Set(cpuAmount_->currentIndex() + 1);
    return true;
}

void CTarnoConfigView::OnPicker(Picker picker)
{
    // Default extension, filter pairs, a fixed initial name (null: the
    // setting's value) and the setting that receives the chosen path.
    struct Spec {
        const char* suffix;
        const char* filter;
        const char* fixedInitialName;
        tarno_settings::StringSetting tarno_settings::ProtocolConfig::*setting;
    };
    using P = tarno_settings::ProtocolConfig;
    static const Spec specs[] = {
        {"tcb", "Tarno Book Files (*.tcb)|*.tcb|All Files (*.*)|*.*|", nullptr, &P::bibliothekFilename},
        {"log", "Tarno Log Files (*.log)|*.log|All Files (*.*)|*.*|", nullptr, &P::logFilename},
        {"tcbl", "Tarno book learning files (*.tcbl)|*.tcbl|All Files (*.*)|*.*|", nullptr, &P::bookLearningFilename},
        {"txt", "Tarno Learning Files (*.txt)|*.txt|All Files (*.*)|*.*|", "TarnoPosLearn.txt", &P::posLearningFilename},
        {"", "", "", &P::tablebasesPath},
    };
    const Spec& spec = specs[static_cast<int>(picker)];
    docview::FileRequest request;
    request.kind = docview::FileRequest::Kind::Save;
    request.defaultSuffix = spec.suffix;
    request.filter = docview::FilterFromPairs(spec.filter);
    request.initialName = spec.fixedInitialName ? QString(spec.fixedInitialName) : ToQString((edited_.*spec.setting).value);
    auto chosen = docview::PickFile(this, request);
    if (!chosen)
        return;
    if (!DoDataExchange(true))
        return;
    (edited_.*spec.setting).Set(ToString(*chosen));
    DoDataExchange(false);
}

} // namespace tarno_config
