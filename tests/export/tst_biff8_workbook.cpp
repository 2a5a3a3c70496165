/*
 * Writes workbooks with Biff8Workbook and WriteGridWorkbook, then reads each one back through
 * ReadXls, an independent .xls reader, so every check is made on the file rather than on the
 * writer's state. The tests cover the journal page's export with its column rule and the shared
 * string table with many, repeated and long strings. They also cover the choice between mini
 * stream and regular sectors, grids split over several sheets, cell bounds and overwrites, cutting
 * text at the character limit without splitting a surrogate pair, and saves that fail or replace
 * an existing file.
 */
#include "XlsReader.h"
#include "export/logic/Biff8Workbook.h"
#include "export/logic/GridExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// A grid as the journal page hands it to the export: ten columns, row 0 the
// headings, column 0 the row numbers, 2 the hidden record code, 8/9 buttons.
// The journal page's column rule: 1 -> 0, 3..7 -> 1..5 (2 is the hidden code).
const ExportColumns kJournalColumns{{1, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}};

// Supplies the grid text lazily. Row 0 gives the headings and column 0 the row number. Rows past
// the records give nothing, not even button texts. Columns 8 and 9 give the button captions. Any
// other cell is records[row - 1][column - 1]; for example, row 1, column 3 is records[0][2], the
// company name, while column 2 holds the record code.
ExportTable JournalGrid(const QList<QStringList> &records, int minimumRows = 19)
{
    static const QStringList headings = {QStringLiteral("行号"),     QStringLiteral("日期"),
                                         QStringLiteral("业务编号"), QStringLiteral("往来单位"),
                                         QStringLiteral("收支项目"), QStringLiteral("收入金额"),
                                         QStringLiteral("支出金额"), QStringLiteral("备注"),
                                         QStringLiteral("操作"),     QStringLiteral("ID")};
    ExportTable g;
    // One heading row plus the records, padded to minimumRows: three records give max(4, 19) = 19
    // rows, of which rows 4 to 18 are filler.
    g.rows = std::max(int(records.size()) + 1, minimumRows);
    g.text = [records](int row, int column) -> QString {
        if (row == 0)
            return headings.value(column);
        if (column == 0)
            return QString::number(row);
        // This check comes before the button columns so that filler rows are wholly empty and
        // write no cells.
        if (row - 1 >= records.size())
            return {};
        if (column == 8)
            return QStringLiteral("删除");
        if (column == 9)
            return QStringLiteral("修改");
        return records[row - 1].value(column - 1);
    };
    return g;
}

QString Path(const QTemporaryDir &dir, const QString &name)
{
    return dir.filePath(name);
}

} // namespace

class TestBiff8Workbook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void journalExportReadsBack();
    void stringsSurviveTheTable_data();
    void stringsSurviveTheTable();
    void smallAndLargeStreams_data();
    void smallAndLargeStreams();
    void longGridContinuesOnFurtherSheets();
    void cellLimitsAndOverwrite();
    void longTextIsCutBeforeAPair_data();
    void longTextIsCutBeforeAPair();
    void unwritableFileIsReported_data();
    void unwritableFileIsReported();
    void saveReplacesExistingFile();
};

void TestBiff8Workbook::journalExportReadsBack()
{
    QTemporaryDir dir;
    const QList<QStringList> records = {
        {"2012-02-01", "SZ20120201090503", "甲公司", "工资", "12.50", "0", "二月"},
        {"2012-02-02", "SZ20120202090503", "", "房租", "0", "1,5", ""},
        {"2012-02-03", "JH0001", "乙商行", "进货", "", "300", "单据"},
    };
    const QString file = Path(dir, QStringLiteral("记账.xls"));
    QVERIFY(WriteGridWorkbook(JournalGrid(records), kJournalColumns, file));

    const XlsBook book = ReadXls(file);
    QCOMPARE(book.error, 0);
    QCOMPARE(book.biffVersion, 8u);
    QCOMPARE(book.sheets.size(), 1);
    const XlsSheet &s = book.sheets[0];
    QCOMPARE(s.name, QStringLiteral("Sheet1"));
    QCOMPARE(s.rows, 4u); // headings and three records; filler rows add nothing
    QCOMPARE(s.columns, 6);
    const QStringList headings = {"日期", "往来单位", "收支项目", "收入金额", "支出金额", "备注"};
    // Sheet columns 0 to 5 take grid columns 1, 3, 4, 5, 6 and 7 in turn, so the record code and
    // the two button columns are left out.
    for (int c = 0; c < 6; ++c)
        QCOMPARE(s.cells.value({0u, unsigned(c)}), headings[c]);
    // Amounts stay the texts typed, never numbers.
    QCOMPARE(s.cells.value({1u, 3u}), QStringLiteral("12.50"));
    // Row 2, column 4 is the second record's 支出金额, taken from grid column 6.
    QCOMPARE(s.cells.value({2u, 4u}), QStringLiteral("1,5"));
    QCOMPARE(s.cells.value({1u, 1u}), QStringLiteral("甲公司"));
    QCOMPARE(s.cells.value({3u, 0u}), QStringLiteral("2012-02-03"));
    // Empty cells are not written.
    QVERIFY(!s.cells.contains({2u, 5u}));
    QVERIFY(!s.cells.contains({2u, 1u}));
    QVERIFY(!s.cells.contains({3u, 3u}));
    // The record code never reaches the sheet.
    for (const QString &text : s.cells)
        QVERIFY2(!text.startsWith(QStringLiteral("SZ2012")), qPrintable(text));
    // Non-empty cells: 6 headings, 6 in the first record, 4 in the second (its 往来单位 and 备注 are
    // empty) and 5 in the third (no 收入金额), 21 in all.
    QCOMPARE(s.cells.size(), 6 + 6 + 4 + 5);
}

void TestBiff8Workbook::stringsSurviveTheTable_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("copies");

    QTest::newRow("latin and cjk") << QStringList{"abc", "é€", "中文", "x"} << 1;
    // Many short strings push the table over several CONTINUE records.
    QStringList many;
    // 10,000 strings, each under ten characters long.
    for (int i = 0; i < 5000; ++i)
        many << QStringLiteral("项目%1").arg(i) << QStringLiteral("item%1").arg(i);
    QTest::newRow("thousands of strings") << many << 1;
    // Long strings split inside their characters: the flags byte repeats.
    // (The reader gives up on single strings much longer than these.)
    QTest::newRow("long narrow") << QStringList{QString(12000, u'a'), QStringLiteral("tail")} << 1;
    QTest::newRow("long wide") << QStringList{QString(5000, QChar(0x4E2D)), QStringLiteral("尾")}
                               << 1;
    QStringList mixed;
    for (int i = 0; i < 40; ++i)
        mixed << QString(997 + i, i % 2 ? QChar(0x6C34) : QChar(u'z'));
    QTest::newRow("mixed widths across boundaries") << mixed << 1;
    // With three copies, the same text goes into columns 0 to 2 of one row, and every cell must
    // read back as that text.
    QTest::newRow("repeated texts share entries") << QStringList{"同", "同", "同"} << 3;
}

void TestBiff8Workbook::stringsSurviveTheTable()
{
    QFETCH(QStringList, texts);
    QFETCH(int, copies);
    QTemporaryDir dir;
    Biff8Workbook book;
    Biff8Worksheet *sheet = book.Sheet(QStringLiteral("Sheet1"));
    QVERIFY(sheet);
    // Text i goes to row i, so the sheet's row count must equal the number of texts.
    for (int i = 0; i < texts.size(); ++i)
        for (int c = 0; c < copies; ++c)
            QVERIFY(sheet->Cell(i, c).SetString(texts[i]));
    const QString file = Path(dir, QStringLiteral("t.xls"));
    QVERIFY(book.Save(file));
    const XlsBook read = ReadXls(file);
    QCOMPARE(read.error, 0);
    const XlsSheet &s = read.sheets.value(0);
    QCOMPARE(s.rows, unsigned(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        for (int c = 0; c < copies; ++c)
            QCOMPARE(s.cells.value({unsigned(i), unsigned(c)}), texts[i]);
}

void TestBiff8Workbook::smallAndLargeStreams_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<bool>("miniStream");
    QTest::newRow("one cell, mini stream") << 1 << true;
    QTest::newRow("just under the cutoff") << 20 << true;
    QTest::newRow("regular sectors") << 400 << false;
}

void TestBiff8Workbook::smallAndLargeStreams()
{
    QFETCH(int, cells);
    QFETCH(bool, miniStream);
    Biff8Workbook book;
    for (int i = 0; i < cells; ++i)
        book.Sheet(0)->Cell(i, 0).SetString(QStringLiteral("v%1").arg(i));
    const QByteArray stream = book.WorkbookStream();
    // Streams under 4096 bytes go into the mini stream; 20 short cells stay under that size, while
    // 400 exceed it.
    QCOMPARE(stream.size() < 4096, miniStream);

    const QByteArray bytes = book.ToBytes();
    // The container is built from 512-byte sectors, so its length is a whole number of them.
    QCOMPARE(bytes.size() % 512, 0);
    QVERIFY(bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
    // Header field: first mini FAT sector, end-of-chain when there is none.
    const quint32 miniFat = quint8(bytes[0x3C]) | quint8(bytes[0x3D]) << 8 |
                            quint8(bytes[0x3E]) << 16 | quint32(quint8(bytes[0x3F])) << 24;
    QCOMPARE(miniFat != 0xFFFFFFFEu, miniStream);

    QTemporaryDir dir;
    const QString file = Path(dir, QStringLiteral("s.xls"));
    QVERIFY(book.Save(file));
    const XlsBook read = ReadXls(file);
    QCOMPARE(read.error, 0);
    // Each cell was written in column 0 of its own row, so the count equals cells, and the last
    // cell checks the end of the stream.
    QCOMPARE(read.sheets.value(0).cells.size(), cells);
    QCOMPARE(read.sheets.value(0).cells.value({unsigned(cells - 1), 0u}),
             QStringLiteral("v%1").arg(cells - 1));
}

void TestBiff8Workbook::longGridContinuesOnFurtherSheets()
{
    // 70,000 records: more than one sheet holds, and a file large enough that
    // the FAT no longer fits the header's list.
    constexpr int kRecords = 70000;
    QList<QStringList> records;
    records.reserve(kRecords);
    for (int i = 1; i <= kRecords; ++i)
        records.append({QStringLiteral("2020-01-01"), QStringLiteral("SZ%1").arg(i),
                        QStringLiteral("单位%1").arg(i), QStringLiteral("项目"), QString::number(i),
                        QStringLiteral("0"), QStringLiteral("备注%1").arg(i)});
    const ExportTable grid = JournalGrid(records);
    // 70,000 records plus the heading make 70,001 rows, more than the 65,536 rows a sheet holds.
    QCOMPARE(WorksheetsNeeded(grid.rows), 2);

    QTemporaryDir dir;
    const QString file = Path(dir, QStringLiteral("big.xls"));
    QVERIFY(WriteGridWorkbook(grid, kJournalColumns, file));
    // The header lists at most 109 FAT sectors, each mapping 128 sectors of 512 bytes, so a file
    // past 109 × 128 × 512 = 7,143,424 bytes needs FAT sectors listed outside the header.
    QVERIFY(QFile(file).size() > 109 * 128 * 512);

    const XlsBook book = ReadXls(file);
    QCOMPARE(book.error, 0);
    QCOMPARE(book.sheets.size(), 2);
    QCOMPARE(book.sheets[0].name, QStringLiteral("Sheet1"));
    QCOMPARE(book.sheets[1].name, QStringLiteral("Sheet2"));
    // Sheet1 holds the heading and records 1 to 65,535. Sheet2 repeats the heading and holds the
    // remaining 70,000 − 65,535 = 4,465 records, 4,466 rows in all.
    QCOMPARE(book.sheets[0].rows, 65536u);
    QCOMPARE(book.sheets[1].rows, unsigned(kRecords - 65535 + 1));
    for (const XlsSheet &s : book.sheets) {
        QCOMPARE(s.cells.value({0u, 0u}), QStringLiteral("日期"));
        QCOMPARE(s.cells.value({0u, 5u}), QStringLiteral("备注"));
    }
    QCOMPARE(book.sheets[0].cells.value({1u, 3u}), QStringLiteral("1"));
    QCOMPARE(book.sheets[0].cells.value({65535u, 3u}), QStringLiteral("65535"));
    // Sheet column 3 comes from grid column 5, the record's number, so row 1 of Sheet2 is record
    // 65,536.
    QCOMPARE(book.sheets[1].cells.value({1u, 3u}), QStringLiteral("65536"));
    QCOMPARE(book.sheets[1].cells.value({unsigned(kRecords - 65535), 1u}),
             QStringLiteral("单位%1").arg(kRecords));
    // Each record has six non-empty mapped fields and each sheet has one heading row of six, hence
    // 6 × (70,000 + 2).
    QCOMPARE(book.sheets[0].cells.size() + book.sheets[1].cells.size(), 6 * (kRecords + 2));
}

void TestBiff8Workbook::cellLimitsAndOverwrite()
{
    // Three sheets named Sheet1 to Sheet3; looking up a name beyond them gives null.
    Biff8Workbook book(3);
    QCOMPARE(book.SheetCount(), 3);
    QVERIFY(book.Sheet(QStringLiteral("Sheet3")));
    QVERIFY(!book.Sheet(QStringLiteral("Sheet4")));
    Biff8Worksheet *sheet = book.Sheet(QStringLiteral("Sheet2"));
    // Rows run from 0 to 65,535 and columns from 0 to 255; a cell outside that range is invalid
    // and refuses a string.
    QVERIFY(!sheet->Cell(65536, 0).IsValid());
    QVERIFY(!sheet->Cell(0, 256).IsValid());
    QVERIFY(!sheet->Cell(-1, 0).SetString(QStringLiteral("x")));
    QVERIFY(sheet->Cell(65535, 255).SetString(QStringLiteral("corner")));
    QVERIFY(sheet->Cell(2, 1).SetString(QStringLiteral("first")));
    // Writing the same cell twice keeps only the last text and a single cell, as the count of 2
    // below shows.
    QVERIFY(sheet->Cell(2, 1).SetString(QStringLiteral("second")));

    QTemporaryDir dir;
    const QString file = Path(dir, QStringLiteral("l.xls"));
    QVERIFY(book.Save(file));
    const XlsBook read = ReadXls(file);
    QCOMPARE(read.error, 0);
    QCOMPARE(read.sheets.size(), 3);
    // Sheet1 was never written to but is still saved, with no cells.
    QCOMPARE(read.sheets[0].cells.size(), 0);
    QCOMPARE(read.sheets[1].cells.value({2u, 1u}), QStringLiteral("second"));
    QCOMPARE(read.sheets[1].cells.value({65535u, 255u}), QStringLiteral("corner"));
    QCOMPARE(read.sheets[1].cells.size(), 2);
}

void TestBiff8Workbook::longTextIsCutBeforeAPair_data()
{
    const QString pair = QStringLiteral("😀"); // one character, two UTF-16 units
    const int max = Biff8Cell::kMaxChars;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("short, untouched") << QStringLiteral("a😀b") << QStringLiteral("a😀b");
    QTest::newRow("exactly at the limit, pair last")
        << QString(max - 2, u'a') + pair << QString(max - 2, u'a') + pair;
    QTest::newRow("pair across the limit")
        << QString(max - 1, u'a') + pair + u'b' << QString(max - 1, u'a');
    QTest::newRow("pair just inside the limit")
        << QString(max - 2, u'a') + pair + u'b' << QString(max - 2, u'a') + pair;
    // The text is 2 × max units made only of pairs, so only the whole pairs that fit within the
    // limit are kept.
    QTest::newRow("wide text, pairs only") << pair.repeated(max) << pair.repeated(max / 2);
    QTest::newRow("plain long text") << QString(max + 5, u'x') << QString(max, u'x');
}

void TestBiff8Workbook::longTextIsCutBeforeAPair()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    const QStringView cut = Biff8Cell::Kept(text);
    QCOMPARE(cut.toString(), kept);
    QVERIFY(cut.size() <= Biff8Cell::kMaxChars);
    QVERIFY(cut.isEmpty() || !cut.back().isHighSurrogate());
    QVERIFY(cut.toString().isValidUtf16());

    // The written string carries the kept length (the reader used here gives
    // up on strings this long, so the table entry's header is looked up).
    Biff8Workbook book;
    QVERIFY(book.Sheet(QStringLiteral("Sheet1"))->Cell(0, 0).SetString(text));
    QTemporaryDir dir;
    const QString file = Path(dir, QStringLiteral("cut.xls"));
    QVERIFY(book.Save(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Text with any character above 0xFF is stored in 16-bit units with flag 1; otherwise it is
    // stored in 8-bit units with flag 0.
    const bool wide = !kept.isEmpty() && std::any_of(kept.cbegin(), kept.cend(),
                                                     [](QChar c) { return c.unicode() > 0xFF; });
    // The string header the test looks for: the character count as a little-endian 16-bit value,
    // followed by the flags byte. For five narrow characters this is 05 00 00.
    auto header = [wide](qsizetype chars) {
        QByteArray h;
        h.append(char(chars & 0xFF)).append(char(chars >> 8)).append(char(wide ? 1 : 0));
        return h;
    };
    QVERIFY(bytes.contains(header(kept.size())));
    // When the text was cut short of the limit, no string may carry the full limit as its length.
    if (kept.size() != Biff8Cell::kMaxChars)
        QVERIFY(!bytes.contains(header(Biff8Cell::kMaxChars)));
}

void TestBiff8Workbook::unwritableFileIsReported_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << QStringLiteral("no/such/folder/x.xls");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void TestBiff8Workbook::unwritableFileIsReported()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    // The folder is created so that the "folder" row names a directory, which cannot be opened as
    // a file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    Biff8Workbook book;
    book.Sheet(0)->Cell(0, 0).SetString(QStringLiteral("x"));
    QString error;
    // In either case Save returns false and fills in the error text.
    QVERIFY(!book.Save(dir.filePath(relative), &error));
    QVERIFY(!error.isEmpty());
}

void TestBiff8Workbook::saveReplacesExistingFile()
{
    QTemporaryDir dir;
    const QString file = Path(dir, QStringLiteral("人脉.xls"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The old contents are 100,000 bytes; the size comparison below shows that none of them
        // remain after Save.
        f.write(QByteArray(100000, 'x'));
    }
    Biff8Workbook book;
    book.Sheet(0)->Cell(0, 0).SetString(QStringLiteral("新"));
    QVERIFY(book.Save(file));
    QCOMPARE(QFile(file).size(), book.ToBytes().size());
    QCOMPARE(ReadXls(file).sheets.value(0).cells.value({0u, 0u}), QStringLiteral("新"));
}

QTEST_GUILESS_MAIN(TestBiff8Workbook)
#include "tst_biff8_workbook.moc"
