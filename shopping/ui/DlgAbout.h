// Cartwyn's about page: the program icon, its version and the maker's
// contact details on white.
#pragma once

#include <QWidget>

namespace cartwyn {

class CDlgAbout : public QWidget
{
    Q_OBJECT
public:
    explicit CDlgAbout(QWidget *parent = nullptr);

    static QString Version() { return QStringLiteral("2.0.22012.203"); }
};

} // namespace cartwyn
