// The program's own notices and questions, the one way every page shows
// them: a message box with no icon, captioned "提示" unless the page names
// another caption, with OK (a notice) or OK and Cancel (a question).
#pragma once

#include <QString>

class QWidget;

void ShowNotice(QWidget *parent, const QString &text,
                const QString &caption = QStringLiteral("提示"));
// "该记录不存在！": 修改 found no record for the code (deleted meanwhile).
void ShowRecordMissing(QWidget *parent);
// True on OK.
bool AskOkCancel(QWidget *parent, const QString &question,
                 const QString &caption = QStringLiteral("提示"));

// A program-wide failure no page owns: a box with the given icon and only
// OK, with no owner, above every window, blocking the whole program until
// read.
enum class AlertIcon { Information, Critical };
void ShowAlert(AlertIcon icon, const QString &caption, const QString &text);
// Tests that cannot answer a box turn these alerts off; shown by default.
void SetAlertsShown(bool on);
