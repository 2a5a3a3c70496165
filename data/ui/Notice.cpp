/*
 * Small wrappers that build and run modal QMessageBox dialogs, each with a fixed object name; a
 * file-wide switch set by SetAlertsShown silences ShowAlert alone.
 */
#include "data/ui/Notice.h"

#include <QMessageBox>

void ShowNotice(QWidget *parent, const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("NoticeBox"));
    box.exec();
}

void ShowRecordMissing(QWidget *parent)
{
    ShowNotice(parent, QStringLiteral("该记录不存在！"));
}

bool AskOkCancel(QWidget *parent, const QString &question, const QString &caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, question, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setDefaultButton(QMessageBox::Ok);
    // Only the OK button counts as yes; any other answer, closing the box included, counts as no.
    return box.exec() == QMessageBox::Ok;
}

namespace {
// Alerts are shown until SetAlertsShown(false) turns them off.
bool g_alertsShown = true;
}

void ShowAlert(AlertIcon icon, const QString &caption, const QString &text)
{
    if (!g_alertsShown)
        return;
    // Made with no parent, so it belongs to no window: application-modal and kept on top of every
    // other window.
    QMessageBox box(icon == AlertIcon::Critical ? QMessageBox::Critical : QMessageBox::Information,
                    caption, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("AlertBox"));
    // The modality first: setting it gives a message box fresh window flags.
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void SetAlertsShown(bool on)
{
    g_alertsShown = on;
}
