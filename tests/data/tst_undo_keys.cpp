// The page's undo keys with a step that runs long (its write on a thread of
// its own while the window answers): keys pressed meanwhile wait for it, and
// a step the user stopped stays where it was, said in the page's line.
#include "data/ui/UndoKeys.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

class TestUndoKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysWaitForARunningStep()
    {
        QWidget page;
        auto *note = new QLabel(&page);
        auto *field = new QPushButton(u"记录"_s, &page); // the keys go to the focus, as a user's do
        field->move(0, 30);
        int changed = 0;
        UndoKeys keys(&page, note, [&changed] { ++changed; });
        QStringList ran;
        const auto step = [&](const QString &name) {
            return UndoStep{name,
                            [&ran, name, &page] {
                                ran << u"undo "_s + name;
                                // A long step: the window's loop runs meanwhile, and the user
                                // presses Ctrl+Z again.
                                QEventLoop loop;
                                QTimer::singleShot(0, &page, [&page] {
                                    QTest::keyClick(page.focusWidget(), Qt::Key_Z,
                                                    Qt::ControlModifier);
                                });
                                QTimer::singleShot(50, &loop, &QEventLoop::quit);
                                loop.exec();
                            },
                            [&ran, name] { ran << u"redo "_s + name; }};
        };
        keys.Push(step(u"a"_s));
        keys.Push(step(u"b"_s));
        page.show();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ran, QStringList{u"undo b"_s});
        QCOMPARE(note->text(), u"已撤销：b"_s);
        QCOMPARE(keys.History().UndoCount(), 1);
        QCOMPARE(changed, 1);
    }

    void aStoppedStepStaysWhereItWas_data()
    {
        QTest::addColumn<bool>("undo");
        QTest::newRow("undo") << true;
        QTest::newRow("redo") << false;
    }

    void aStoppedStepStaysWhereItWas()
    {
        QFETCH(bool, undo);
        QWidget page;
        auto *note = new QLabel(&page);
        UndoKeys keys(&page, note, {});
        bool stop = true;
        int state = 1;
        keys.Push(UndoStep{u"导入 3 条流水记录"_s,
                           [&] {
                               if (stop && undo)
                                   throw UndoCancelled{};
                               state = 0;
                           },
                           [&] {
                               if (stop && !undo)
                                   throw UndoCancelled{};
                               state = 1;
                           }});
        if (!undo) {
            stop = false;
            QCOMPARE(keys.Undo(), u"已撤销：导入 3 条流水记录"_s);
            stop = true;
        }
        const int before = state;
        QCOMPARE(undo ? keys.Undo() : keys.Redo(), undo ? u"已取消撤销"_s : u"已取消重做"_s);
        QCOMPARE(note->text(), undo ? u"已取消撤销"_s : u"已取消重做"_s);
        QCOMPARE(state, before);
        QVERIFY(undo ? keys.History().CanUndo() : keys.History().CanRedo());
        stop = false;
        QCOMPARE(undo ? keys.Undo() : keys.Redo(),
                 (undo ? u"已撤销："_s : u"已重做："_s) + u"导入 3 条流水记录"_s);
        QCOMPARE(state, undo ? 0 : 1);
    }
};

QTEST_MAIN(TestUndoKeys)
#include "tst_undo_keys.moc"
