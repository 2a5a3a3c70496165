/*
 * Checks that ShowDbError shows a modal message box whose text is the SQLite error name, the code
 * in brackets and the message, titled with the application name, with no icon and a single Ok
 * button.
 */
#include "CppSQLite3.h"
#include "DbErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class TestDbErrorBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsMessageWithOnlyOk()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::Warning;
        QList<QAbstractButton *> buttons;
        // ShowDbError blocks in the modal box's own event loop, so a zero-delay timer queued
        // before the call fires inside that loop, reads the open box and accepts it so the call
        // can return.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons();
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            box->accept();
        });
        ShowDbError(nullptr, CppSQLite3Exception(1, QStringLiteral("no such table: Memo")));
        QCOMPARE(text, QStringLiteral("SQLITE_ERROR[1]: no such table: Memo"));
        QCOMPARE(title, QStringLiteral("Kestrova"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons.size(), 1);
    }
};

QTEST_MAIN(TestDbErrorBox)
#include "tst_dberrorbox.moc"
