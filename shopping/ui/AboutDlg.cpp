#include "shopping/ui/AboutDlg.h"

#include "resources/CartwynIds.h"

#include <QLabel>
#include <QPushButton>

namespace cartwyn {

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(cid::IDD_ABOUTBOX));
    setWindowTitle(QStringLiteral("关于 Cartwyn"));
    setFixedSize(340, 110);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);

    auto *icon = new QLabel(this);
    // The icon image is found by the main frame's resource id and scaled to 32 by 32 with its
    // aspect kept.
    icon->setPixmap(QPixmap(QStringLiteral(":/png/%1.png").arg(cid::IDR_MAINFRAME))
                        .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setGeometry(16, 16, 32, 32);

    auto *name = new QLabel(QStringLiteral("Cartwyn，2.0 版"), this);
    name->setGeometry(64, 16, 180, 16);
    auto *copyright = new QLabel(QStringLiteral("Copyright (C) 2012"), this);
    copyright->setGeometry(64, 40, 180, 16);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QString::number(cid::IDC_ABOUT_OK));
    ok->setGeometry(250, 16, 75, 23);
    // As the default button, Enter in the dialog clicks it.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace cartwyn
