#pragma once
// The about box: logo, name and version, OK.

#include <QDialog>
#include <QPixmap>

namespace tarno_config {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The product name drawn as a picture; also the program's icon.
    static QPixmap Logo();
};

} // namespace tarno_config
