// The keys come back after a dialog or a box closes, in the real X session:
// a main window kept off the taskbar is no focus target of the window
// manager, so unless the program takes the keys back itself the closed
// dialog stays the active window and the next key press is lost.
#include "common/X11Tools.h"
#include "platform/WindowStates.h"
#include "skin/ui/FocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using x11test::ActiveWindow;
using x11test::Xdotool;

class TestFocusReturn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void keysReturnToTheOpener_data();
    void keysReturnToTheOpener();
    void dialogReplacedByAnotherKeepsTheKeys();

private:
    // Presses Escape in whatever window has the keys once `window` is up.
    static void EscapeWhenShown(const std::function<QWidget *()> &window)
    {
        QTimer::singleShot(0, [window] {
            QWidget *w = nullptr;
            x11test::WaitFor([&] {
                w = window();
                return w && w->isVisible() && ActiveWindow() == quint64(w->winId());
            });
            Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        });
    }

    QWidget m_main{nullptr, Qt::Window | Qt::FramelessWindowHint};
    QPushButton *m_first = nullptr;
    QPushButton *m_opener = nullptr;
    QLineEdit *m_typed = nullptr;
};

void TestFocusReturn::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the X session (scripts/x11-session)");
    skin::InstallFocusReturn(*qApp);
    auto *layout = new QVBoxLayout(&m_main);
    m_first = new QPushButton(QStringLiteral("first"), &m_main);
    m_opener = new QPushButton(QStringLiteral("opener"), &m_main);
    m_typed = new QLineEdit(&m_main);
    layout->addWidget(m_first);
    layout->addWidget(m_opener);
    layout->addWidget(m_typed);
    m_main.resize(300, 200);
    m_main.winId();
    WindowStates::SetSkipTaskbar(m_main.winId());
    m_main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_main));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
             QString::number(m_main.winId())});
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), quint64(m_main.winId()), 5000);
}

void TestFocusReturn::keysReturnToTheOpener_data()
{
    QTest::addColumn<bool>("box");
    QTest::addColumn<bool>("thenNotice");
    QTest::newRow("dialog") << false << false;
    QTest::newRow("message box") << true << false;
    // A notice that follows the dialog at once (a "saved" box) returns the
    // keys to the dialog's opener too.
    QTest::newRow("dialog, then a notice") << false << true;
}

void TestFocusReturn::keysReturnToTheOpener()
{
    QFETCH(bool, box);
    QFETCH(bool, thenNotice);
    m_opener->setFocus();
    QTRY_VERIFY(m_opener->hasFocus());
    QPointer<QWidget> shown;
    EscapeWhenShown([&] { return shown.data(); });
    if (box) {
        QMessageBox message(QMessageBox::Information, QStringLiteral("提示"),
                            QStringLiteral("text"), QMessageBox::Ok, &m_main);
        shown = &message;
        message.exec();
    } else {
        QDialog dialog(&m_main);
        dialog.resize(200, 100);
        shown = &dialog;
        dialog.exec();
    }
    if (thenNotice) {
        QMessageBox notice(QMessageBox::Information, QStringLiteral("提示"),
                           QStringLiteral("saved"), QMessageBox::Ok, &m_main);
        shown = &notice;
        EscapeWhenShown([&] { return shown.data(); });
        notice.exec();
    }
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), quint64(m_main.winId()), 5000);
    QTRY_VERIFY(m_opener->hasFocus());
    // The next key press reaches the program, with no click in between.
    Xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    QTRY_VERIFY(m_typed->hasFocus());
    m_typed->clear();
    Xdotool({QStringLiteral("type"), QStringLiteral("ok")});
    QTRY_COMPARE(m_typed->text(), QStringLiteral("ok"));
}

void TestFocusReturn::dialogReplacedByAnotherKeepsTheKeys()
{
    m_opener->setFocus();
    QTRY_VERIFY(m_opener->hasFocus());
    QPointer<QWidget> shown;
    EscapeWhenShown([&] { return shown.data(); });
    {
        QDialog first(&m_main);
        first.resize(200, 100);
        shown = &first;
        first.exec();
    }
    // A second dialog opened the moment the first closed keeps the keys
    // while it shows, and gives them back when it closes.
    QDialog second(&m_main);
    second.resize(200, 100);
    bool secondHadKeys = false;
    QTimer::singleShot(0, &second, [&] {
        secondHadKeys =
            x11test::WaitFor([&] { return ActiveWindow() == quint64(second.winId()); }, 5000);
        QTest::qWait(300); // past the moment the first dialog's keys come back
        secondHadKeys = secondHadKeys && ActiveWindow() == quint64(second.winId());
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    });
    second.exec();
    QVERIFY(secondHadKeys);
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), quint64(m_main.winId()), 5000);
    QTRY_VERIFY(m_opener->hasFocus());
}

QTEST_MAIN(TestFocusReturn)
#include "tst_focus_return.moc"
