#include "XlsReader.h"
#include "common/FileDialogs.h"
#include "export/ui/ExportDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The pages' column rules (contacts 1..4 -> 0..3; journal 1 -> 0, 3..7 -> 1..5).
const ExportColumns kContactsColumns{{1, 0}, {2, 1}, {3, 2}, {4, 3}};
const ExportColumns kJournalColumns{{1, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}};

GridTextSource TwoRowGrid()
{
    GridTextSource g;
    g.rows = 3;
    g.columns = 8;
    g.text = [](int row, int column) -> QString {
        static const QStringList head = {"行号", "姓名", "电话", "地址", "备注", "操作", "", ""};
        if (row == 0)
            return head.value(column);
        if (column == 0)
            return QString::number(row);
        return row == 1 && column < 5 ? QStringLiteral("r%1c%2").arg(row).arg(column) : QString();
    };
    return g;
}

// Runs `act` on the next modal widget of type T once it is shown.
template <typename T, typename F> void WhenModal(F act)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start(20);
}

} // namespace

class TestExportDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dialogOffersXlsAndWritesChosenFile();
    void cancelWritesNothing();
    void chosenTypeDecidesTheFile_data();
    void chosenTypeDecidesTheFile();
    void lastFolderIsOfferedAgain();
    void unwritableFileIsReported();
};

void TestExportDialog::dialogOffersXlsAndWritesChosenFile()
{
    QTemporaryDir dir;
    QString suffix, selected;
    QStringList filters;
    bool confirms = false;
    WhenModal<QFileDialog>([&](QFileDialog *d) {
        suffix = d->defaultSuffix();
        filters = d->nameFilters();
        confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
        selected = d->findChild<QLineEdit *>()->text();
        testdialogs::ChooseFile(d, dir.filePath(QStringLiteral("人脉")));
    });
    ExportGrid(nullptr, TwoRowGrid(), QStringLiteral("人脉"), kContactsColumns);

    QCOMPARE(suffix, QStringLiteral("xls"));
    QCOMPARE(filters, (QStringList{"表格文件(*.xls)", "Excel 工作簿(*.xlsx)",
                                   "CSV 文件，UTF-8(*.csv)", "所有文件(*.*)"}));
    QVERIFY(confirms);
    QCOMPARE(selected, QStringLiteral("人脉"));
    // The typed name gets the default extension, and a Chinese name survives.
    const XlsBook book = ReadXls(dir.filePath(QStringLiteral("人脉.xls")));
    QCOMPARE(book.error, 0);
    const XlsSheet &s = book.sheets.value(0);
    QCOMPARE(s.cells.value({0u, 0u}), QStringLiteral("姓名"));
    QCOMPARE(s.cells.value({0u, 3u}), QStringLiteral("备注"));
    QCOMPARE(s.cells.value({1u, 0u}), QStringLiteral("r1c1"));
    QCOMPARE(s.cells.value({1u, 3u}), QStringLiteral("r1c4"));
    QCOMPARE(s.cells.size(), 8);
}

void TestExportDialog::chosenTypeDecidesTheFile_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("xlsx") << "Excel 工作簿(*.xlsx)"
                          << "记账"
                          << "记账.xlsx" << QByteArray("PK");
    QTest::newRow("csv") << "CSV 文件，UTF-8(*.csv)"
                         << "记账"
                         << "记账.csv" << QByteArray("\xEF\xBB\xBF\xE5\xA7\x93\xE5\x90\x8D");
    // A suffix typed by the user names the type, whatever the filter.
    QTest::newRow("typed csv under xls") << "表格文件(*.xls)"
                                         << "a.csv"
                                         << "a.csv" << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("xls") << "表格文件(*.xls)"
                         << "记账"
                         << "记账.xls" << QByteArray("\xD0\xCF\x11\xE0");
}

void TestExportDialog::chosenTypeDecidesTheFile()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    WhenModal<QFileDialog>([&](QFileDialog *d) {
        d->selectNameFilter(filter);
        Q_EMIT d->filterSelected(filter);
        testdialogs::ChooseFile(d, dir.filePath(typed));
    });
    ExportGrid(nullptr, TwoRowGrid(), QStringLiteral("记账"), kContactsColumns);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QFile f(dir.filePath(written));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith(start));
}

void TestExportDialog::lastFolderIsOfferedAgain()
{
    QTemporaryDir dir;
    WhenModal<QFileDialog>(
        [&](QFileDialog *d) { testdialogs::ChooseFile(d, dir.filePath(QStringLiteral("one"))); });
    ExportGrid(nullptr, TwoRowGrid(), QStringLiteral("人脉"), kContactsColumns);
    QString offered;
    WhenModal<QFileDialog>([&](QFileDialog *d) {
        offered = d->directory().absolutePath();
        d->reject();
    });
    ExportGrid(nullptr, TwoRowGrid(), QStringLiteral("人脉"), kContactsColumns);
    QCOMPARE(offered, QDir(dir.path()).absolutePath());
}

void TestExportDialog::cancelWritesNothing()
{
    QTemporaryDir dir;
    WhenModal<QFileDialog>([&](QFileDialog *d) {
        d->setDirectory(dir.path());
        d->reject();
    });
    ExportGrid(nullptr, TwoRowGrid(), QStringLiteral("记账"), kJournalColumns);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestExportDialog::unwritableFileIsReported()
{
    QTemporaryDir dir;
    QString caption, text;
    WhenModal<QMessageBox>([&](QMessageBox *box) {
        caption = box->windowTitle();
        text = box->text();
        box->accept();
    });
    const QString path = dir.filePath(QStringLiteral("missing/记账.xls"));
    QVERIFY(!ExportGridTo(nullptr, TwoRowGrid(), kContactsColumns, path));
    QCOMPARE(caption, QStringLiteral("提示"));
    QVERIFY2(text.contains(QStringLiteral("记账.xls")), qPrintable(text));

    // A good path stays silent: no box is shown and the call returns at once.
    QVERIFY(ExportGridTo(nullptr, TwoRowGrid(), kContactsColumns,
                         dir.filePath(QStringLiteral("ok.xls"))));
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestExportDialog)
#include "tst_export_dialog.moc"
