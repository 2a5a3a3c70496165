// The settings page in a real X session under openbox: a drag on its
// background moves the main window; a press on a control does not.
#include "SettingsFixture.h"
#include "common/X11Tools.h"
#include "data/logic/Database.h"
#include "resources/KestrovaIds.h"
#include "settings/ui/DlgSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

using x11test::XdotoolServing;

QString N(int v)
{
    return QString::number(v);
}

// Counts left-button presses that reach any widget of the program.
class PressCounter : public QObject
{
public:
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

} // namespace

class TestDlgSetX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::optional<Database> m_database;

    void ShowFrame(QWidget &frame)
    {
        frame.setWindowFlag(Qt::FramelessWindowHint);
        frame.setWindowTitle(QStringLiteral("Tallymoor"));
        frame.resize(920, 680);
        frame.move(120, 100);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::qWait(300);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs the X session");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        m_database.emplace(m_dir.filePath(QStringLiteral("Kestrova.db3")));
        fixture::MakeDatabase(m_database->Path(), QStringLiteral("x"));
    }

    void dragOnBackgroundMovesMainWindow_data()
    {
        QTest::addColumn<QPoint>("pressInPage");
        QTest::addColumn<bool>("moves");
        QTest::newRow("background") << QPoint(460, 560) << true;
        QTest::newRow("a label") << QPoint(60, 142) << true; // static texts let the press through
        QTest::newRow("the path field") << QPoint(200, 177) << false;
        QTest::newRow("the check box") << QPoint(60, 56) << false;
    }
    void dragOnBackgroundMovesMainWindow()
    {
        QFETCH(QPoint, pressInPage);
        QFETCH(bool, moves);
        QWidget frame;
        auto *page = new CDlgSet(*m_database, &frame);
        ShowFrame(frame);
        const bool wasChecked =
            page->findChild<QCheckBox *>(QString::number(kid::IDC_SET_CHECK_AUTOSTART))
                ->isChecked();
        const QPoint before = frame.geometry().topLeft();
        const QPoint from = page->mapToGlobal(pressInPage);
        const QPoint delta(80, 60);
        PressCounter counter;
        qApp->installEventFilter(&counter);
        // One xdotool run for the whole gesture: split over several runs, the
        // window manager's move did not follow the pointer. The pauses give a busy machine time to
        // take the press and for the window manager to grab the pointer before the moves.
        QStringList gesture{QStringLiteral("mousemove"),
                            N(from.x()),
                            N(from.y()),
                            QStringLiteral("sleep"),
                            QStringLiteral("0.5"),
                            QStringLiteral("mousedown"),
                            QStringLiteral("1"),
                            QStringLiteral("sleep"),
                            QStringLiteral("0.8")};
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = from + delta * step / 4;
            gesture << QStringLiteral("mousemove") << N(p.x()) << N(p.y())
                    << QStringLiteral("sleep") << QStringLiteral("0.1");
        }
        gesture << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
                << QStringLiteral("1");
        QVERIFY(XdotoolServing(gesture));
        QVERIFY(counter.presses > 0);
        qApp->removeEventFilter(&counter);
        if (moves) {
            QTRY_COMPARE_WITH_TIMEOUT(frame.geometry().topLeft(), before + delta, 5000);
        } else {
            QTest::qWait(200);
            QCOMPARE(frame.geometry().topLeft(), before);
        }
        // Leave the autostart setting as found.
        auto *box = page->findChild<QCheckBox *>(QString::number(kid::IDC_SET_CHECK_AUTOSTART));
        if (box->isChecked() != wasChecked)
            box->click();
    }

    // With KESTROVA_SHOT_DIR set, saves pictures of the page and of its
    // restore question for a person to look at.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("KESTROVA_SHOT_DIR not set");
        QWidget frame;
        auto *page = new CDlgSet(*m_database, &frame);
        page->findChild<QLineEdit *>(QString::number(kid::IDC_SET_EDIT_BACKUP_FOLDER))
            ->setText(QStringLiteral("/media/用户/U盘 备份"));
        page->findChild<QLineEdit *>(QString::number(kid::IDC_SET_EDIT_RESTORE_FILE))
            ->setText(m_database->Path());
        ShowFrame(frame);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
            dir + QStringLiteral("/settings-page.png")));

        QTimer::singleShot(600, [&] {
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                dir + QStringLiteral("/settings-confirm.png"));
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Cancel)->click();
        });
        page->OnRestore();
    }
};

QTEST_MAIN(TestDlgSetX11)
#include "tst_settings_page_x11.moc"
