/*
 * Drives the export dialogs the way a user would. WhenModal polls for the next modal widget of a
 * given type and acts on it while ExportGrid is blocked in that dialog. A callback registers the
 * next WhenModal to answer the success box that follows the file dialog. The tests check the
 * offered name, filters and suffix, and that the chosen filter or a typed suffix decides the
 * format. They also check that cancelling writes nothing, that remembered folders come back
 * through QSettings, and that ExportGridTo reports failures and reads rows off the window's thread
 * while writing the same bytes as the direct writers.
 */
#include "XlsReader.h"
#include "common/FileDialogs.h"
#include "export/ui/ExportDialog.h"
#include "export/ui/SaveFolders.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// The pages' column rules (contacts 1..4 -> 0..3; journal 1 -> 0, 3..7 -> 1..5).
const ExportColumns kContactsColumns{{1, 0}, {2, 1}, {3, 2}, {4, 3}};
const ExportColumns kJournalColumns{{1, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}};

// Eight columns and three rows: the heading row, row 1 with "r1c1" to "r1c4" in columns 1 to 4,
// and row 2 with only its row number. Under the contacts rule this gives 4 headings and 4 values,
// 8 cells in all.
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
    // The timer is parented to the application so it outlives the caller's scope; it fires inside
    // the modal dialog's own event loop.
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer is stopped and scheduled for deletion before act runs, so act may start
            // another WhenModal or close the widget without this timer firing again.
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
    void dialogStartsInTheLastExportFolder();
    void startFolderIsNeverTheWorkingFolder();
};

void TestExportDialog::dialogOffersXlsAndWritesChosenFile()
{
    QTemporaryDir dir;
    QString suffix, selected;
    QStringList filters;
    bool confirms = false;
    QString caption, told, openText;
    WhenModal<QFileDialog>([&](QFileDialog *d) {
        suffix = d->defaultSuffix();
        filters = d->nameFilters();
        confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
        // The dialog's file name field, which starts out holding the page's name.
        selected = d->findChild<QLineEdit *>()->text();
        testdialogs::ChooseFile(d, dir.filePath(QStringLiteral("人脉")));
        // Then the notice of where it went, with a way to the folder.
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            caption = box->windowTitle();
            told = box->text();
            auto *open = box->findChild<QPushButton *>(QStringLiteral("OpenFolder"));
            openText = open ? open->text() : QString();
            box->accept();
        });
    });
    // ExportGrid returns only after both dialogs have been answered, so the values captured by the
    // callbacks are set by the time of the checks below.
    ExportGrid(nullptr, TwoRowGrid(), QStringLiteral("人脉"), kContactsColumns);
    QCOMPARE(caption, QStringLiteral("提示"));
    QCOMPARE(told, QStringLiteral("导出成功。\n文件：") +
                       QDir::toNativeSeparators(dir.filePath(QStringLiteral("人脉.xls"))));
    QCOMPARE(openText, QStringLiteral("打开所在文件夹"));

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
        // The signal is emitted by hand, as a user's choice of filter would emit it, so anything
        // reacting to that choice sees the new filter.
        Q_EMIT d->filterSelected(filter);
        testdialogs::ChooseFile(d, dir.filePath(typed));
        WhenModal<QMessageBox>([](QMessageBox *box) { box->accept(); }); // 导出成功
    });
    ExportGrid(nullptr, TwoRowGrid(), QStringLiteral("记账"), kContactsColumns);
    // Exactly one file must exist, with the extension of the chosen type. Its first bytes show the
    // format: PK for the zip container of an .xlsx file, and the UTF-8 byte order mark for CSV.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QFile f(dir.filePath(written));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith(start));
}

void TestExportDialog::lastFolderIsOfferedAgain()
{
    QTemporaryDir dir;
    WhenModal<QFileDialog>([&](QFileDialog *d) {
        testdialogs::ChooseFile(d, dir.filePath(QStringLiteral("one")));
        WhenModal<QMessageBox>([](QMessageBox *box) { box->accept(); }); // 导出成功
    });
    // The first export, into dir, stores that folder; the second export only reads where the
    // dialog starts, then cancels.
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
        // Even with the dialog pointed at dir, rejecting it must leave dir empty.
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
    // Registered before the call, because ExportGridTo shows the failure box itself and blocks
    // until that box is closed.
    WhenModal<QMessageBox>([&](QMessageBox *box) {
        caption = box->windowTitle();
        text = box->text();
        box->accept();
    });
    const QString path = dir.filePath(QStringLiteral("missing/记账.xls"));
    // The missing subfolder makes the write fail, and the message must name the file.
    QVERIFY(!ExportGridTo(nullptr, TwoRowGrid(), kContactsColumns, path));
    QCOMPARE(caption, QStringLiteral("提示"));
    QVERIFY2(text.contains(QStringLiteral("记账.xls")), qPrintable(text));

    // A good path stays silent: no box is shown and the call returns at once.
    QVERIFY(ExportGridTo(nullptr, TwoRowGrid(), kContactsColumns,
                         dir.filePath(QStringLiteral("ok.xls"))));
    QVERIFY(!QApplication::activeModalWidget());

    // The rows are read and written off the window's thread, whose events
    // go on meanwhile; the file is the same as ever.
    for (const char *name : {"t.xls", "t.xlsx", "t.csv"}) {
        GridTextSource grid = TwoRowGrid();
        std::atomic<int> onWindowThread{0};
        const auto inner = grid.text;
        QThread *window = QThread::currentThread();
        // Wraps the grid text to count calls made on the window's thread; for every format that
        // count must stay zero.
        grid.text = [&, inner](int row, int column) {
            if (QThread::currentThread() == window)
                ++onWindowThread;
            return inner(row, column);
        };
        QVERIFY(
            ExportGridTo(nullptr, grid, kContactsColumns, dir.filePath(QString::fromLatin1(name))));
        QCOMPARE(onWindowThread.load(), 0);
        const QString plain = dir.filePath(QStringLiteral("plain-") + QString::fromLatin1(name));
        // The same rows, written directly by that format's writer on this thread, give the bytes
        // to compare against.
        const ExportTable table{TwoRowGrid().rows, TwoRowGrid().text};
        QString reason;
        const bool ok = QString::fromLatin1(name).endsWith(u"xlsx")
                            ? WriteGridXlsx(table, kContactsColumns, {}, plain, &reason)
                        : QString::fromLatin1(name).endsWith(u"csv")
                            ? WriteGridCsv(table, kContactsColumns, plain, &reason)
                            : WriteGridWorkbook(table, kContactsColumns, plain, &reason);
        QVERIFY2(ok, qPrintable(reason));
        if (!QString::fromLatin1(name).endsWith(u"xlsx")) { // an .xlsx holds its time of writing
            QFile a(dir.filePath(QString::fromLatin1(name))), b(plain);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QCOMPARE(a.readAll(), b.readAll());
        }
    }
}

void TestExportDialog::dialogStartsInTheLastExportFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("导出 文件"));
    QVERIFY(QDir().mkpath(folder));
    WhenModal<QFileDialog>([&](QFileDialog *d) {
        testdialogs::ChooseFile(d, folder + QStringLiteral("/记账.xls"));
        WhenModal<QMessageBox>([](QMessageBox *box) { box->accept(); });
    });
    ExportGrid(nullptr, TwoRowGrid(), QStringLiteral("记账"), kJournalColumns);
    QVERIFY(QFile::exists(folder + QStringLiteral("/记账.xls")));

    // The next export, also after a restart (the settings read afresh),
    // starts there, with the page's name in the field.
    QSettings().sync();
    QString started, name;
    WhenModal<QFileDialog>([&](QFileDialog *d) {
        started = d->directory().absolutePath();
        name = d->findChild<QLineEdit *>()->text();
        d->reject();
    });
    ExportGrid(nullptr, TwoRowGrid(), QStringLiteral("人脉"), kContactsColumns);
    QCOMPARE(started, folder);
    QCOMPARE(name, QStringLiteral("人脉"));
    // Each kind keeps its own folder.
    QVERIFY(save_folders::StartFolder(QStringLiteral("chart")) != folder);

    // A remembered folder that is gone falls back to Documents (or home).
    QVERIFY(QDir(folder).removeRecursively());
    // Once the folder has been removed, the export kind gets the same start folder as a kind that
    // was never used.
    QCOMPARE(save_folders::StartFolder(QStringLiteral("export")),
             save_folders::StartFolder(QStringLiteral("never used")));
}

void TestExportDialog::startFolderIsNeverTheWorkingFolder()
{
    const QString before = QDir::currentPath();
    // The working folder is set to / so that any fallback to it would show; it is restored before
    // any check can fail.
    QDir::setCurrent(QStringLiteral("/"));
    const QString start = save_folders::StartFolder(QStringLiteral("never used"));
    QDir::setCurrent(before);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The expected start is Documents when that is an existing folder, and the home folder
    // otherwise.
    QCOMPARE(start, QFileInfo(documents).isDir() ? documents : QDir::homePath());
    QVERIFY(start != QStringLiteral("/"));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tallymoor"));
    QApplication::setApplicationName(QStringLiteral("tst_export_dialog"));
    // The settings go to a test folder, never the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Clears any remembered folders so that each run starts with no last folder.
    QSettings().clear();
    TestExportDialog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_export_dialog.moc"
