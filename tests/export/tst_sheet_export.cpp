// The .xlsx and CSV exports read back by real spreadsheet programs
// (LibreOffice and gnumeric's ssconvert): the grid's rows and texts come back
// exactly, amounts as numbers with two decimals, dates as dates, and texts
// that only look like numbers stay text. The sheet's own cells are read too,
// to see numbers stored as numbers.
#include "bookkeeping/logic/BillParse.h"
#include "bookkeeping/logic/XlsxSheet.h"
#include "export/logic/SheetExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Journal-like grid: 行号, 日期, 编号, 往来单位, 收支项目, 收入金额, 支出金额, 备注,
// then empty rows as the grid shows them.
const QList<QStringList> kGrid{
    {u"行号"_s, u"日期"_s, u"编号"_s, u"往来单位"_s, u"收支项目"_s, u"收入金额"_s, u"支出金额"_s,
     u"备注"_s},
    {u"1"_s, u"2024-03-05"_s, u"SZ1"_s, u"示例餐厅"_s, u"餐饮"_s, u"0"_s, u"25.00"_s,
     u"午餐,两人"_s},
    {u"2"_s, u"2024-03-06"_s, u"SZ2"_s, u"示例公司"_s, u"工资"_s, u"8000.5"_s, u"0"_s,
     u"他说\"谢谢\""_s},
    {u"3"_s, u"2024-02-30"_s, u"SZ3"_s, u"013800138000"_s, u"其他"_s, u"abc"_s, u"1e5"_s,
     u" 前后有空格 "_s},
    {u"4"_s, u"2024-03-07"_s, u"SZ4"_s, u"12345678901234567890"_s, u"其他"_s, u"-3.5"_s,
     u"1,234.50"_s, u"=1+1"_s},
    {u"5"_s, {}, {}, {}, {}, {}, {}, {}},
    {u"6"_s, {}, {}, {}, {}, {}, {}, {}},
};
const ExportColumns kColumns{{1, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}};
const ExportCellKinds kKinds{ExportCell::Date,   ExportCell::Text,   ExportCell::Text,
                             ExportCell::Amount, ExportCell::Amount, ExportCell::Text};

ExportTable Table()
{
    return {int(kGrid.size()), [](int r, int c) { return kGrid.at(r).value(c); }};
}

// What a spreadsheet shows of the export: amounts with two decimals, dates
// as they were, everything else exactly as the grid.
const QList<QStringList> kShown{
    {u"日期"_s, u"往来单位"_s, u"收支项目"_s, u"收入金额"_s, u"支出金额"_s, u"备注"_s},
    {u"2024-03-05"_s, u"示例餐厅"_s, u"餐饮"_s, u"0.00"_s, u"25.00"_s, u"午餐,两人"_s},
    {u"2024-03-06"_s, u"示例公司"_s, u"工资"_s, u"8000.50"_s, u"0.00"_s, u"他说\"谢谢\""_s},
    {u"2024-02-30"_s, u"013800138000"_s, u"其他"_s, u"abc"_s, u"1e5"_s, u" 前后有空格 "_s},
    {u"2024-03-07"_s, u"12345678901234567890"_s, u"其他"_s, u"-3.50"_s, u"1,234.50"_s, u"=1+1"_s},
};

QList<QStringList> ReadCsv(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text;
    if (!DecodeBillText(f.readAll(), &text))
        return {};
    QList<QStringList> rows = SplitCsv(text);
    while (!rows.isEmpty() && rows.constLast() == QStringList{QString()})
        rows.removeLast();
    return rows;
}

QString Tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// LibreOffice's CSV of the first sheet: comma, double quotes, UTF-8, cells
// as shown. A profile of its own, so no other copy's lock is met.
QList<QStringList> ViaLibreOffice(const QString &file, const QString &work)
{
    const QString out = work + u"/lo"_s;
    QDir().mkpath(out);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{u"-env:UserInstallation=file://"_s + work + u"/profile"_s, u"--headless"_s,
                     u"--norestore"_s};
    if (file.endsWith(u".csv"_s))
        // Every column read as text: a CSV carries no types.
        args << u"--infilter=CSV:44,34,76,1,1/2/2/2/3/2/4/2/5/2/6/2,0,false,false"_s;
    args << u"--convert-to"_s << u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true"_s
         << u"--outdir"_s << out << file;
    p.start(Tool(u"soffice"_s), args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    const QString base = QFileInfo(file).completeBaseName();
    return ReadCsv(out + u'/' + base + u".csv"_s);
}

QList<QStringList> ViaSsconvert(const QString &file, const QString &work)
{
    const QString out = work + u"/gn-"_s + QFileInfo(file).completeBaseName() + u".csv"_s;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Cells as the sheet shows them, as LibreOffice writes them.
    p.start(Tool(u"ssconvert"_s),
            {u"--export-type=Gnumeric_stf:stf_assistant"_s, u"-O"_s,
             u"separator=, quoting-mode=auto format=preserve charset=UTF-8"_s, file, out});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return ReadCsv(out);
}

} // namespace

class TestSheetExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsWritten()
    {
        const QList<QStringList> rows = ExportedRows(Table(), kColumns);
        QCOMPARE(rows.size(), 5); // heading and four rows with texts; empty rows left out
        QCOMPARE(rows.at(1), (QStringList{u"2024-03-05"_s, u"示例餐厅"_s, u"餐饮"_s, u"0"_s,
                                          u"25.00"_s, u"午餐,两人"_s}));
    }

    void formatOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");
        QTest::newRow("xls") << u"a/记账.xls"_s << int(ExportFormat::Xls);
        QTest::newRow("xlsx upper") << u"a/记账.XLSX"_s << int(ExportFormat::Xlsx);
        QTest::newRow("csv") << u"记账.csv"_s << int(ExportFormat::Csv);
        QTest::newRow("other") << u"记账.txt"_s << int(ExportFormat::Csv);
        QTest::newRow("none") << u"记账"_s << int(ExportFormat::Csv);
    }
    void formatOfPath()
    {
        QFETCH(QString, path);
        QTEST(int(ExportFormatOfPath(path, ExportFormat::Csv)), "format");
    }

    void csvBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"记账.csv"_s);
        QVERIFY(WriteGridCsv(Table(), kColumns, path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        QCOMPARE(text.section(u"\r\n"_s, 1, 1),
                 u"2024-03-05,示例餐厅,餐饮,0,25.00,\"午餐,两人\""_s);
        QCOMPARE(text.section(u"\r\n"_s, 2, 2),
                 u"2024-03-06,示例公司,工资,8000.5,0,\"他说\"\"谢谢\"\"\""_s);
        QCOMPARE(text.section(u"\r\n"_s, 3, 3),
                 u"2024-02-30,013800138000,其他,abc,1e5,\" 前后有空格 \""_s);
        QVERIFY(text.endsWith(u"\r\n"_s));
        QCOMPARE(text.count(u"\r\n"_s), 5);
    }

    void xlsxCellsAreTyped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"记账.xlsx"_s);
        QVERIFY(WriteGridXlsx(Table(), kColumns, kKinds, path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<QStringList> cells;
        QString error;
        QVERIFY2(ReadXlsxFirstSheet(f.readAll(), &cells, &error), qPrintable(error));
        // Numbers and dates are stored as values (a date as its day number);
        // texts as texts.
        QCOMPARE(cells.value(1), (QStringList{u"45356"_s, u"示例餐厅"_s, u"餐饮"_s, u"0"_s, u"25"_s,
                                              u"午餐,两人"_s}));
        QCOMPARE(cells.value(3), kShown.at(3));
        QCOMPARE(cells.value(4).value(3), u"-3.5"_s);
        QCOMPARE(cells.value(4).value(4), u"1,234.50"_s);
        // No leftovers beside the file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"记账.xlsx"_s});
    }

    void failedXlsxLeavesOldFile()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!WriteGridXlsx(Table(), kColumns, kKinds, dir.filePath(u"missing/记账.xlsx"_s),
                               &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void readBack_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("file");
        QTest::newRow("libreoffice xlsx") << u"soffice"_s << u"记账.xlsx"_s;
        QTest::newRow("ssconvert xlsx") << u"ssconvert"_s << u"记账.xlsx"_s;
        QTest::newRow("libreoffice csv") << u"soffice"_s << u"记账.csv"_s;
    }

    void readBack()
    {
        QFETCH(QString, tool);
        QFETCH(QString, file);
        if (Tool(tool).isEmpty())
            QSKIP(qPrintable(tool + u" is not installed (scripts/setup-deps installs it)"_s));
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        if (file.endsWith(u".csv"_s))
            QVERIFY(WriteGridCsv(Table(), kColumns, path));
        else
            QVERIFY(WriteGridXlsx(Table(), kColumns, kKinds, path));
        const QList<QStringList> rows = tool == u"soffice"_s ? ViaLibreOffice(path, dir.path())
                                                             : ViaSsconvert(path, dir.path());
        if (file.endsWith(u".csv"_s)) {
            // A CSV has no types: every text comes back as written.
            QList<QStringList> written;
            for (const QStringList &r : ExportedRows(Table(), kColumns))
                written << r;
            QCOMPARE(rows, written);
        } else {
            QCOMPARE(rows, kShown);
        }
    }
};

QTEST_GUILESS_MAIN(TestSheetExport)
#include "tst_sheet_export.moc"
