#include "about_dlg.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace tarno_config {

QPixmap CAboutDlg::Logo()
{
    QPixmap picture(96, 40);
    picture.fill(QColor(24, 48, 96));
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(QColor(240, 200, 64));
    painter.drawText(picture.rect(), Qt::AlignCenter, "Tarno");
    return picture;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Info about Tarno Configurator");
    auto* logo = new QLabel;
    logo->setPixmap(Logo());
    auto* text = new QVBoxLayout;
    text->addWidget(new QLabel("Tarno Configurator Version 1.2"));
    text->addWidget(new QLabel("Creates and edits the configuration file of the Tarno chess engine"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(logo, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    row->addWidget(buttons, 0, Qt::AlignTop);
    setLayout(row);
}

} // namespace tarno_config
