// The real Cartwyn, copied into a temporary folder with a config.ini that
// names a local server, driven with xdotool in the X session: it loads all
// thirteen pages, a second copy ends at once with status 0 and brings the
// minimised window back in front, Enter submits a
// web form while Esc and Enter leave the program running, a note is written
// into the memo folder beside the program, the close button ends it, and a
// cookie that a page set is there again after a restart (the web profile is
// kept beside the program), also after the program was killed a few
// seconds after the page set it.
#include "ShopServer.h"
#include "common/X11Tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

using x11test::Xdotool;
using x11test::XdotoolSucceeds;

void Click(int x, int y)
{
    // The frame tracks the element under the mouse from its moves first.
    Xdotool({u"mousemove"_qs, QString::number(x), QString::number(y)});
    QTest::qWait(150);
    Xdotool({u"mousemove"_qs, QString::number(x + 1), QString::number(y)});
    QTest::qWait(150);
    Xdotool({u"click"_qs, u"1"_qs});
    QTest::qWait(300);
}

void Key(const QString &key)
{
    Xdotool({u"key"_qs, key});
    QTest::qWait(300);
}

} // namespace

class TestCartwynE2e : public QObject
{
    Q_OBJECT

    ShopServer m_server;
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QProcess m_cartwyn;
    QString m_program;
    QString m_window;
    QPoint m_origin;

    QStringList CartwynWindows()
    {
        return Xdotool({u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Cartwyn$"_qs})
            .split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The Cartwyn of a test that ran just before may still be closing
        // its window, which would be counted as ours.
        QTRY_COMPARE_WITH_TIMEOUT(CartwynWindows().size(), 0, 20000);
        QVERIFY(m_server.Start());
        QVERIFY(m_dir.isValid());
        m_program = m_dir.filePath(u"Cartwyn"_qs);
        QVERIFY(QFile::copy(QStringLiteral(KESTROVA_BIN_DIR "/Cartwyn"), m_program));
        QVERIFY(m_server.WriteConfigIni(m_dir.filePath(u"config.ini"_qs)));

        // A runtime folder of our own, so a Cartwyn run elsewhere on this
        // machine by the same user cannot hold our single-instance guard.
        QVERIFY(m_runtime.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_qs, m_runtime.path());
        m_cartwyn.setProcessEnvironment(env);
        m_cartwyn.setProgram(m_program);
        m_cartwyn.setWorkingDirectory(m_dir.path());
        // The engine talks a lot on stderr; an unread pipe would stall it.
        m_cartwyn.setStandardOutputFile(QProcess::nullDevice());
        m_cartwyn.setStandardErrorFile(QProcess::nullDevice());
        m_cartwyn.start();
        QVERIFY(m_cartwyn.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(CartwynWindows().size(), 1, 60000);
        m_window = CartwynWindows().first();
        const QString geo = Xdotool({u"getwindowgeometry"_qs, u"--shell"_qs, m_window});
        const auto x = QRegularExpression(u"X=(\\d+)"_qs).match(geo);
        const auto y = QRegularExpression(u"Y=(\\d+)"_qs).match(geo);
        QVERIFY(x.hasMatch() && y.hasMatch());
        m_origin = QPoint(x.captured(1).toInt(), y.captured(1).toInt());
        QVERIFY2(geo.contains(u"WIDTH=850"_qs) && geo.contains(u"HEIGHT=622"_qs), qPrintable(geo));
    }

    void cleanupTestCase()
    {
        if (m_cartwyn.state() != QProcess::NotRunning) {
            m_cartwyn.kill();
            m_cartwyn.waitForFinished(10000);
        }
    }

    void everyPageIsRequestedOnce()
    {
        QStringList expected = ShopPaths();
        expected.sort();
        QStringList asked;
        QTRY_VERIFY_WITH_TIMEOUT(
            (asked = m_server.Requests().filter(QRegularExpression(u"^/cartsoft/"_qs)),
             asked.size() >= 13),
            90000);
        asked.sort();
        QCOMPARE(asked, expected);
    }

    void secondCopyEndsAtOnce()
    {
        // The running window is minimised; the second start brings it back
        // in front of the user.
        const QString window = CartwynWindows().first();
        const auto hidden = [&window] {
            return x11test::Run(u"xprop"_qs, {u"-id"_qs, window, u"_NET_WM_STATE"_qs})
                .contains(u"_NET_WM_STATE_HIDDEN"_qs);
        };
        Xdotool({u"windowminimize"_qs, window});
        QTRY_VERIFY_WITH_TIMEOUT(hidden(), 10000);
        QProcess second;
        second.setProcessEnvironment(m_cartwyn.processEnvironment());
        second.start(m_program, {});
        QVERIFY(second.waitForStarted());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(x11test::ActiveWindow(), window.toULongLong(), 10000);
        QCOMPARE(CartwynWindows(), QStringList{window});
        QCOMPARE(m_cartwyn.state(), QProcess::Running);
    }

    void enterSubmitsAFormAndEscLeavesTheProgramRunning()
    {
        Click(m_origin.x() + 5 + 76 * 2 + 35, m_origin.y() + 60); // 团购
        Click(m_origin.x() + 400, m_origin.y() + 400);            // into the page
        Xdotool({u"type"_qs, u"--delay"_qs, u"50"_qs, u"rice"_qs});
        Key(u"Escape"_qs);
        Key(u"Return"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server.Requests().contains(u"/cartsoft/tuangou/submitted.htm?q=rice"_qs), 20000);
        Key(u"Escape"_qs);
        Key(u"Return"_qs);
        QTest::qWait(500);
        QCOMPARE(m_cartwyn.state(), QProcess::Running);
        QCOMPARE(CartwynWindows().size(), 1);
    }

    void aNoteIsWrittenBesideTheProgram()
    {
        const QString memo = m_dir.filePath(u"memo"_qs);
        QVERIFY(!QDir(memo).exists());                              // made by the first note only
        Click(m_origin.x() + 5 + 76 * 6 + 35, m_origin.y() + 60);   // 备忘
        Click(m_origin.x() + 1 + 201 + 31, m_origin.y() + 96 + 13); // 新建
        // The note's file comes with its first save, not with 新建.
        QTest::qWait(500);
        QCOMPARE(QDir(memo).entryList({u"*.txt"_qs}, QDir::Files).size(), 0);
        Click(m_origin.x() + 1 + 200 + 300, m_origin.y() + 96 + 51 + 100); // content
        Xdotool({u"type"_qs, u"--delay"_qs, u"50"_qs, u"tea"_qs});
        Key(u"Return"_qs); // a new line in the content
        Xdotool({u"type"_qs, u"--delay"_qs, u"50"_qs, u"milk"_qs});
        Click(m_origin.x() + 1 + 722 + 31, m_origin.y() + 96 + 13); // 保存
        // The "Cartwyn" box says "保存成功！"; Enter answers it.
        QTRY_COMPARE_WITH_TIMEOUT(CartwynWindows().size(), 2, 10000);
        Key(u"Return"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(CartwynWindows().size(), 1, 10000);
        const QStringList notes = QDir(memo).entryList({u"*.txt"_qs}, QDir::Files);
        QCOMPARE(notes.size(), 1);
        QVERIFY(notes.first().startsWith(u"备忘"_qs));
        QFile f(QDir(memo).filePath(notes.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("tea\r\nmilk"));
        QCOMPARE(m_cartwyn.state(), QProcess::Running);
    }

    void closeButtonEndsTheProgram()
    {
        Click(m_origin.x() + 850 - 20, m_origin.y() + 6);
        // It may well have ended while the click was still settling.
        QTRY_COMPARE_WITH_TIMEOUT(m_cartwyn.state(), QProcess::NotRunning, 20000);
        QCOMPARE(m_cartwyn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_cartwyn.exitCode(), 0);
    }

    // Every page reports the cookies it sees and then sets one of its own
    // (ShopServer). After a restart, the first page to run sees one set in
    // the run before.
    void cookiesSurviveARestart()
    {
        QCOMPARE(m_cartwyn.state(), QProcess::NotRunning);
        static const QRegularExpression cookie(u"^/cookie\\?seen=([^&]*)&set=(\\w+)$"_qs);
        QSet<QString> before;
        const qsizetype seenBefore = m_server.Requests().size();
        for (const QString &r : m_server.Requests())
            if (const auto m = cookie.match(r); m.hasMatch())
                before.insert(m.captured(2));
        QVERIFY(!before.isEmpty());
        QVERIFY(QFileInfo(m_dir.filePath(u"webprofile"_qs)).isDir());

        QTRY_COMPARE_WITH_TIMEOUT(CartwynWindows().size(), 0, 20000);
        m_cartwyn.start();
        QVERIFY(m_cartwyn.waitForStarted());
        // Whatever happens below, the next test starts without this copy.
        const auto stop = qScopeGuard([this] {
            if (m_cartwyn.state() != QProcess::NotRunning) {
                m_cartwyn.kill();
                m_cartwyn.waitForFinished(10000);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(!CartwynWindows().isEmpty(), 60000);
        bool kept = false;
        QStringList seen;
        QTRY_VERIFY_WITH_TIMEOUT(
            (
                seen.clear(),
                [&] {
                    for (const QString &r : m_server.Requests().mid(seenBefore))
                        if (const auto m = cookie.match(r); m.hasMatch()) {
                            seen << m.captured(1);
                            const QString value =
                                QUrl::fromPercentEncoding(m.captured(1).toLatin1())
                                    .section(u'=', 1);
                            kept = kept || before.contains(value);
                        }
                }(),
                kept || seen.size() >= 13),
            90000);
        QVERIFY2(kept, qPrintable(seen.join(u' ')));

        x11test::Run(u"wmctrl"_qs, {u"-i"_qs, u"-c"_qs, CartwynWindows().first()});
        QTRY_COMPARE_WITH_TIMEOUT(m_cartwyn.state(), QProcess::NotRunning, 20000);
    }

    // A login made just before the program is killed is not lost: the
    // cookie a page set reaches the disk within a few seconds.
    void cookiesSurviveAKill()
    {
        QCOMPARE(m_cartwyn.state(), QProcess::NotRunning);
        static const QRegularExpression cookie(u"^/cookie\\?seen=([^&]*)&set=(\\w+)$"_qs);
        const qsizetype before = m_server.Requests().size();
        QTRY_COMPARE_WITH_TIMEOUT(CartwynWindows().size(), 0, 20000);
        m_cartwyn.start();
        QVERIFY(m_cartwyn.waitForStarted());
        const auto stop = qScopeGuard([this] {
            if (m_cartwyn.state() != QProcess::NotRunning) {
                m_cartwyn.kill();
                m_cartwyn.waitForFinished(10000);
            }
        });
        QSet<QString> set;
        QTRY_VERIFY_WITH_TIMEOUT((
                                     set.clear(),
                                     [&] {
                                         for (const QString &r : m_server.Requests().mid(before))
                                             if (const auto m = cookie.match(r); m.hasMatch())
                                                 set.insert(m.captured(2));
                                     }(),
                                     set.size() >= 13),
                                 90000);
        // A few seconds, then the end no program can tidy up after.
        QTest::qWait(3000);
        m_cartwyn.kill();
        QVERIFY(m_cartwyn.waitForFinished(10000));

        const qsizetype restarted = m_server.Requests().size();
        QTRY_COMPARE_WITH_TIMEOUT(CartwynWindows().size(), 0, 20000);
        m_cartwyn.start();
        QVERIFY(m_cartwyn.waitForStarted());
        QStringList seen;
        bool kept = false;
        QTRY_VERIFY_WITH_TIMEOUT((
                                     seen.clear(),
                                     [&] {
                                         for (const QString &r : m_server.Requests().mid(restarted))
                                             if (const auto m = cookie.match(r); m.hasMatch()) {
                                                 seen << m.captured(1);
                                                 const QString value = QUrl::fromPercentEncoding(
                                                                           m.captured(1).toLatin1())
                                                                           .section(u'=', 1);
                                                 kept = kept || set.contains(value);
                                             }
                                     }(),
                                     kept || seen.size() >= 13),
                                 90000);
        QVERIFY2(kept, qPrintable(seen.join(u' ')));
        x11test::Run(u"wmctrl"_qs, {u"-i"_qs, u"-c"_qs, CartwynWindows().first()});
        QTRY_COMPARE_WITH_TIMEOUT(m_cartwyn.state(), QProcess::NotRunning, 20000);
    }

    // Kestrova's 购物 cell starts the Cartwyn beside it, and a second click
    // leaves the one copy alone.
    void kestrovaStartsCartwynOnce()
    {
        const QString kestrova = QStringLiteral(KESTROVA_BIN_DIR "/Kestrova");
        if (!QFile::exists(kestrova))
            QSKIP("Kestrova is not built in this build folder");
        for (const QString &w : CartwynWindows())
            x11test::Run(u"wmctrl"_qs, {u"-i"_qs, u"-c"_qs, w});
        QTRY_COMPARE_WITH_TIMEOUT(CartwynWindows().size(), 0, 20000);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QFile::copy(kestrova, folder.filePath(u"Kestrova"_qs)));
        QVERIFY(QFile::copy(m_program, folder.filePath(u"Cartwyn"_qs)));
        QVERIFY(m_server.WriteConfigIni(folder.filePath(u"config.ini"_qs)));

        QProcess main;
        main.setProcessEnvironment(m_cartwyn.processEnvironment());
        main.setWorkingDirectory(folder.path());
        // What both programs said is shown when the test fails.
        main.setStandardOutputFile(QProcess::nullDevice());
        main.setStandardErrorFile(folder.filePath(u"kestrova.log"_qs));
        const auto report = qScopeGuard([&folder] {
            if (!QTest::currentTestFailed())
                return;
            QFile log(folder.filePath(u"kestrova.log"_qs));
            if (log.open(QIODevice::ReadOnly))
                qWarning().noquote() << "Kestrova and Cartwyn said:\n" << log.readAll().right(8000);
            qWarning().noquote() << Xdotool({u"search"_qs, u"--name"_qs, u"."_qs});
        });
        main.start(folder.filePath(u"Kestrova"_qs), {});
        QVERIFY(main.waitForStarted());
        QString frame;
        QTRY_VERIFY_WITH_TIMEOUT(!(frame = Xdotool({u"search"_qs, u"--all"_qs, u"--onlyvisible"_qs,
                                                    u"--pid"_qs, QString::number(main.processId()),
                                                    u"--name"_qs, u"^Tallymoor 2.0$"_qs}))
                                      .isEmpty(),
                                 60000);
        frame = frame.split(u'\n').first();
        const QString geo = Xdotool({u"getwindowgeometry"_qs, u"--shell"_qs, frame});
        const int x = QRegularExpression(u"X=(\\d+)"_qs).match(geo).captured(1).toInt();
        const int y = QRegularExpression(u"Y=(\\d+)"_qs).match(geo).captured(1).toInt();

        QTest::qWait(2000);                 // the frame settles before it takes clicks
        Click(x + 5 + 76 * 3 + 35, y + 60); // 购物
        QTRY_COMPARE_WITH_TIMEOUT(CartwynWindows().size(), 1, 60000);
        // Cartwyn's window may now lie over the cell; the click is meant for
        // Kestrova's.
        QVERIFY(XdotoolSucceeds({u"windowactivate"_qs, u"--sync"_qs, frame}));
        QTest::qWait(500);
        Click(x + 5 + 76 * 3 + 35, y + 60);
        QTest::qWait(3000); // a second copy would have shown itself by now
        QCOMPARE(CartwynWindows().size(), 1);

        // A window-manager close ends Cartwyn like its close button; then
        // Kestrova goes.
        x11test::Run(u"wmctrl"_qs, {u"-i"_qs, u"-c"_qs, CartwynWindows().first()});
        QTRY_COMPARE_WITH_TIMEOUT(CartwynWindows().size(), 0, 20000);
        main.terminate();
        if (!main.waitForFinished(10000))
            main.kill();
    }
};

QTEST_GUILESS_MAIN(TestCartwynE2e)
#include "tst_cartwyn_e2e.moc"
