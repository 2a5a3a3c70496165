// The program's own notices and questions, the one way every page shows
// them: a message box with no icon, captioned "提示" unless the page names
// another caption, with OK (a notice) or OK and Cancel (a question).
#pragma once

#include <QString>

class QWidget;

void ShowNotice(QWidget *parent, const QString &text,
                const QString &caption = QStringLiteral("提示"));
// True on OK.
bool AskOkCancel(QWidget *parent, const QString &question,
                 const QString &caption = QStringLiteral("提示"));
