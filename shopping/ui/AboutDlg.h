// Cartwyn's about box, opened from the window menu.
#pragma once

#include <QDialog>

namespace cartwyn {

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};

} // namespace cartwyn
