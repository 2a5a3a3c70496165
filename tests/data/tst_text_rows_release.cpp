// Large rows let go of are freed off the calling thread, and the program
// never ends while such a free is still running: the application waits for
// it as it goes. Small rows are freed at once, where they are let go of.
#include "data/logic/TextRows.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

class TestTextRowsRelease : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void releasedWhereAndWhen_data();
    void releasedWhereAndWhen();
    void textsComeBackAsAdded_data();
    void textsComeBackAsAdded();
};

void TestTextRowsRelease::releasedWhereAndWhen_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("a few rows") << 100 << false;
    QTest::newRow("just below many") << 19999 << false;
    QTest::newRow("many rows") << 20000 << true;
    QTest::newRow("very many rows") << 300000 << true;
}

void TestTextRowsRelease::releasedWhereAndWhen()
{
    QFETCH(int, rows);
    QFETCH(bool, elsewhere);
    std::atomic_bool freed{false};
    std::atomic<QThread *> freedOn{nullptr};
    QSemaphore mayFree;
    QThread *const here = QThread::currentThread();
    bool freedAtOnce = false;
    {
        int argc = 1;
        char name[] = "tst_text_rows_release";
        char *argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        auto *made = new TextRows(2);
        for (int r = 0; r < rows; ++r)
            made->AddRow({QStringLiteral("row %1").arg(r), QStringLiteral("文本")});
        std::shared_ptr<const TextRows> held(made, [&](const TextRows *p) {
            if (QThread::currentThread() != here) {
                // Held back until the test lets it go, then slow on purpose:
                // the application must still wait for it.
                mayFree.acquire();
                QThread::msleep(200);
            }
            delete p;
            freedOn = QThread::currentThread();
            freed = true;
        });
        TextRows::Release(std::move(held));
        freedAtOnce = freed;
        mayFree.release();
    } // the application goes here
    QCOMPARE(freedAtOnce, !elsewhere);
    QVERIFY(freed);
    QCOMPARE(freedOn.load() != here, elsewhere);
}

void TestTextRowsRelease::textsComeBackAsAdded_data()
{
    // Lengths on both sides of where a length takes one more byte.
    QTest::addColumn<int>("length");
    for (int n : {0, 1, 127, 128, 129, 16383, 16384, 70000})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

// Every field of every row as it was added, whatever its length, over more
// rows than one block holds, with empty fields around long ones.
void TestTextRowsRelease::textsComeBackAsAdded()
{
    QFETCH(int, length);
    const QByteArray longText(length, 'x');
    const QString wide = QStringLiteral("往来单位");
    TextRows rows(4);
    const int count = 9000;
    for (int r = 0; r < count; ++r) {
        rows.Add(QByteArrayView(QByteArray::number(r)));
        rows.Add(r % 3 ? QByteArrayView(longText) : QByteArrayView());
        rows.Add(wide + QString::number(r));
        rows.Add(QByteArrayView());
    }
    QCOMPARE(rows.Size(), count);
    for (int r : {0, 1, 2, 4095, 4096, 4097, 8191, 8192, count - 1}) {
        QCOMPARE(rows.Utf8(r, 0), QByteArray::number(r));
        QCOMPARE(rows.Utf8(r, 1), r % 3 ? longText : QByteArray());
        QCOMPARE(rows.Text(r, 2), wide + QString::number(r));
        QCOMPARE(rows.Utf8(r, 3).size(), 0);
    }
    QVERIFY(rows.Utf8(count, 0).isNull());
    QVERIFY(rows.Utf8(0, 4).isNull());
}

QTEST_APPLESS_MAIN(TestTextRowsRelease)
#include "tst_text_rows_release.moc"
