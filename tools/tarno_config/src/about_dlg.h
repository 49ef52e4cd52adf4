#pragma once
// The about box: logo, name and version, OK.

#include <QDialog>

namespace tarno_config {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace tarno_config
