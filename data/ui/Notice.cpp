#include "data/ui/Notice.h"

#include <QMessageBox>

void ShowNotice(QWidget *parent, const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("NoticeBox"));
    box.exec();
}

bool AskOkCancel(QWidget *parent, const QString &question, const QString &caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, question, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}
