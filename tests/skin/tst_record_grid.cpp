// The shared record grid: numbering, row counts, look, clicks and buttons.
#include "skin/grid/RecordGridView.h"

#include "skin/grid/GridTextSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

GridLayoutSpec NotesLikeLayout(int minimumRows)
{
    GridLayoutSpec layout;
    layout.minimumRows = minimumRows;
    using C = GridColumnSpec;
    layout.columns = {
        C::Text(u"行号"_s, 40),
        C::Text(u"时间"_s, 125, true),
        C::Text(u"标题"_s, 180, true),
        C::Text(u"内容"_s, 387, true),
        C::Button(u"操作"_s, 0, u"删除"_s, 300),
        C::Button({}, 0, u"修改"_s, 299, true),
        C::Text(u"ID"_s, 0),
    };
    return layout;
}

QList<QStringList> Records(int n)
{
    QList<QStringList> rows;
    for (int i = 0; i < n; ++i)
        rows.append({QString(), u"2011-05-0%1"_s.arg(i % 9 + 1), u"title %1"_s.arg(i),
                     u"body %1"_s.arg(i), QString(), QString(), QString::number(1000 - i)});
    return rows;
}

QColor PixelAt(QWidget *w, const QPoint &p)
{
    // grab() returns an image in device pixels, so the logical point is scaled by the device pixel
    // ratio before the pixel is read.
    return w->grab().toImage().pixelColor(p * w->devicePixelRatioF());
}

} // namespace

class TestRecordGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowCounts_data();
    void rowCounts();
    void textsInGridNumbering();
    void makeCurrentRules();
    void colours();
    void buttonCellsWorkWhenWidened();
    void clicksAndHover();
    void keysMoveTheCurrentRow();
    void textSourceForExport();
    void ellipsisPerColumn();
    void largeLoadReachesTheViewInSlices();
};

void TestRecordGrid::rowCounts_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("rows");
    // The expected rows are the larger of the minimum and records + 1, where the extra row is the
    // heading. 30 notes give 31 rows, 21 sites give 22, and 21 notes fill a minimum of 22 exactly.
    QTest::newRow("empty notes") << 22 << 0 << 22;
    QTest::newRow("empty sites") << 21 << 0 << 21;
    QTest::newRow("3 notes") << 22 << 3 << 22;
    QTest::newRow("21 notes fill exactly") << 22 << 21 << 22;
    QTest::newRow("30 notes") << 22 << 30 << 31;
    QTest::newRow("21 sites") << 21 << 21 << 22;
}

void TestRecordGrid::rowCounts()
{
    QFETCH(int, minimum);
    QFETCH(int, records);
    QFETCH(int, rows);
    RecordGridView grid;
    grid.SetLayout(NotesLikeLayout(minimum));
    grid.SetRecords(Records(records));
    QCOMPARE(grid.RowCount(), rows);
    // The model holds one row fewer than the grid, because grid row 0 is the heading and not a
    // model row.
    QCOMPARE(grid.Model()->rowCount(), rows - 1);
    // After a load, row 1 is current even when there are no records.
    QCOMPARE(grid.CurrentRow(), 1);
    // The number column shows each row's own index, so the last row of 31 reads "30".
    QCOMPARE(grid.Text(rows - 1, 0), QString::number(rows - 1));
    QCOMPARE(grid.Text(0, 0), u"行号"_s);
    QCOMPARE(grid.verticalHeader()->sectionSize(0), 25);
    QCOMPARE(grid.horizontalHeader()->height(), 25);
}

void TestRecordGrid::textsInGridNumbering()
{
    RecordGridView grid;
    grid.SetLayout(NotesLikeLayout(22));
    grid.SetRecords(Records(2));
    QCOMPARE(grid.Text(0, 2), u"标题"_s);
    QCOMPARE(grid.Text(0, 4), u"操作"_s);
    QCOMPARE(grid.Text(0, 6), u"ID"_s);
    QCOMPARE(grid.Text(1, 2), u"title 0"_s);
    // Grid row r shows record r - 1, so row 2 holds record 1, whose ID is 999.
    QCOMPARE(grid.Text(2, 6), u"999"_s);
    QCOMPARE(grid.Text(1, 4), u"删除"_s);
    QCOMPARE(grid.Text(2, 5), u"修改"_s);
    // Rows below the records are numbered but hold nothing, buttons included.
    QCOMPARE(grid.Text(3, 0), u"3"_s);
    QCOMPARE(grid.Text(3, 4), QString());
    QCOMPARE(grid.Text(3, 6), QString());
    QCOMPARE(grid.ColumnWidth(0), 40);
    QCOMPARE(grid.ColumnWidth(3), 387);
    // Width 0, as set in the layout, keeps the 修改 column out of sight.
    QCOMPARE(grid.ColumnWidth(5), 0);
}

void TestRecordGrid::makeCurrentRules()
{
    RecordGridView grid;
    grid.SetLayout(NotesLikeLayout(22));
    grid.SetRecords(Records(5));
    QVERIFY(!grid.MakeCurrent(0));
    // Row 0 is the heading. Row 1 is also refused here, and it is already current after the load.
    QVERIFY(!grid.MakeCurrent(1));
    QVERIFY(grid.MakeCurrent(15)); // an empty row may be current
    QCOMPARE(grid.CurrentRow(), 15);
    // With 22 rows, the valid indexes are 0 to 21.
    QVERIFY(!grid.MakeCurrent(22)); // past the last row
    grid.SetRecords(Records(5));
    // A reload sets the current row back to 1.
    QCOMPARE(grid.CurrentRow(), 1);
}

void TestRecordGrid::colours()
{
    RecordGridView grid;
    grid.SetLayout(NotesLikeLayout(22));
    grid.SetRecords(Records(3));
    grid.resize(749, 550);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.MakeCurrent(2);
    QApplication::processEvents();

    QCOMPARE(PixelAt(&grid, grid.CellRect(0, 2).topLeft() + QPoint(3, 3)), QColor(240, 240, 240));
    QCOMPARE(PixelAt(&grid, grid.CellRect(0, 0).topLeft() + QPoint(3, 3)), QColor(240, 240, 240));
    QCOMPARE(PixelAt(&grid, grid.CellRect(5, 0).topLeft() + QPoint(3, 3)), QColor(240, 240, 240));
    // The current row's number cell is blue, while the heading and the other number cells stay
    // grey.
    QCOMPARE(PixelAt(&grid, grid.CellRect(2, 0).topLeft() + QPoint(3, 3)), QColor(115, 153, 188));
    // The current row's data cells have a tint of their own. Other record rows and the blank rows
    // below are white.
    QCOMPARE(PixelAt(&grid, grid.CellRect(2, 3).bottomRight() - QPoint(4, 4)),
             QColor(218, 225, 230));
    QCOMPARE(PixelAt(&grid, grid.CellRect(1, 3).bottomRight() - QPoint(4, 4)),
             QColor(255, 255, 255));
    QCOMPARE(PixelAt(&grid, grid.CellRect(8, 3).bottomRight() - QPoint(4, 4)),
             QColor(255, 255, 255));

    // Model colours, including the buttons and the link override.
    RecordGridModel *m = grid.Model();
    QCOMPARE(m->Foreground(0, 1), QColor(40, 55, 100));
    QCOMPARE(m->Foreground(7, 0), QColor(40, 55, 100));
    QCOMPARE(m->Foreground(1, 4), QColor(0, 0, 128));
    QCOMPARE(m->Foreground(1, 2), QColor(Qt::black));
    QCOMPARE(m->Background(2, 4), QApplication::palette().color(QPalette::Button));
    // A colour set on a cell overrides the model's colour until ResetTextColor restores the
    // default.
    grid.SetTextColor(3, 2, QColor(0, 0, 255));
    QCOMPARE(m->Foreground(3, 2), QColor(0, 0, 255));
    grid.ResetTextColor(3, 2);
    QCOMPARE(m->Foreground(3, 2), QColor(Qt::black));
}

void TestRecordGrid::buttonCellsWorkWhenWidened()
{
    RecordGridView grid;
    grid.SetLayout(NotesLikeLayout(22));
    grid.SetRecords(Records(3));
    // Both button columns are 0 wide in the layout and are widened here, so their buttons can be
    // clicked.
    grid.SetColumnWidth(4, 60);
    grid.SetColumnWidth(5, 60);
    grid.resize(1000, 550);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy buttons(&grid, &RecordGridView::buttonClicked);
    const auto click = [&](int row, int column) {
        const QPoint p = grid.viewport()->mapFrom(&grid, grid.CellRect(row, column).center());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, p);
    };
    click(2, 5);
    click(3, 4);
    // Records(3) fills rows 1 to 3, so row 4 has no button and sends no buttonClicked, though the
    // click still makes the row current.
    click(4, 4); // an empty row holds no button
    QCOMPARE(buttons.size(), 2);
    // buttonClicked carries the row, the column and the number given to that button in the layout:
    // 299 for 修改, 300 for 删除.
    QCOMPARE(buttons.at(0), (QVariantList{2, 5, 299}));
    QCOMPARE(buttons.at(1), (QVariantList{3, 4, 300}));
    QCOMPARE(grid.CurrentRow(), 4);
    QCOMPARE(PixelAt(&grid, grid.CellRect(2, 4).topLeft() + QPoint(1, 1)),
             QApplication::palette().color(QPalette::Button));
}

void TestRecordGrid::clicksAndHover()
{
    RecordGridView grid;
    grid.SetLayout(NotesLikeLayout(22));
    grid.SetRecords(Records(3));
    grid.resize(749, 550);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicks(&grid, &RecordGridView::leftClick);
    QSignalSpy doubles(&grid, &RecordGridView::cellDoubleClicked);
    QSignalSpy hovers(&grid, &RecordGridView::cellHovered);

    const QPoint cell = grid.viewport()->mapFrom(&grid, grid.CellRect(3, 2).center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(grid.CurrentRow(), 3);
    // One click emits leftClick twice for the same cell, first with false and then with true.
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(clicks.at(0), (QVariantList{3, 2, false}));
    QCOMPARE(clicks.at(1), (QVariantList{3, 2, true}));

    // The heading row changes nothing; the row numbers make their row current.
    QHeaderView *top = grid.horizontalHeader();
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {},
                      top->viewport()->mapFrom(&grid, grid.CellRect(0, 2).center()));
    QCOMPARE(grid.CurrentRow(), 3);
    QHeaderView *side = grid.verticalHeader();
    QTest::mouseClick(side->viewport(), Qt::LeftButton, {},
                      side->viewport()->mapFrom(&grid, grid.CellRect(6, 0).center()));
    QCOMPARE(grid.CurrentRow(), 6);

    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(doubles.size(), 1);
    QCOMPARE(doubles.at(0), (QVariantList{3, 2}));

    QTest::mouseMove(grid.viewport(),
                     grid.viewport()->mapFrom(&grid, grid.CellRect(2, 1).center()));
    QTRY_VERIFY(!hovers.isEmpty());
    QCOMPARE(hovers.last(), (QVariantList{2, 1}));
    // CellAt uses the grid's numbering, with the heading in row 0 and the numbers in column 0.
    QCOMPARE(grid.CellAt(grid.CellRect(5, 3).center()), qMakePair(5, 3));
    QCOMPARE(grid.CellAt(grid.CellRect(0, 3).center()), qMakePair(0, 3));
    QCOMPARE(grid.CellAt(grid.CellRect(7, 0).center()), qMakePair(7, 0));
}

void TestRecordGrid::keysMoveTheCurrentRow()
{
    QWidget window;
    auto *grid = new RecordGridView(&window);
    grid->SetLayout(NotesLikeLayout(22));
    grid->SetRecords(Records(30));
    grid->setGeometry(0, 0, 749, 300);
    auto *after = new QLineEdit(&window);
    after->setGeometry(0, 310, 100, 20);
    window.resize(760, 340);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    grid->setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(grid, &RecordGridView::leftClick);

    // Down moves the row what 修改/删除 act on, as a press on its number does.
    QTest::keyClick(grid, Qt::Key_Down);
    // Down from row 1 moves to row 2, and leftClick reports column 0, as a press on the row number
    // does.
    QCOMPARE(grid->CurrentRow(), 2);
    QCOMPARE(clicks.first(), (QVariantList{2, 0, false}));
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Up); // never onto the heading row
    QCOMPARE(grid->CurrentRow(), 1);
    QTest::keyClick(grid, Qt::Key_End);
    // Row 31 is blank, so End stops at the 30th record, and Down from there stays.
    QCOMPARE(grid->CurrentRow(), 30); // the last record, not the blank rows
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->CurrentRow(), 30);
    // Model row 29 is grid row 30.
    QVERIFY(grid->viewport()->rect().intersects(
        grid->visualRect(grid->Model()->index(29, 0)))); // scrolled into view
    QTest::keyClick(grid, Qt::Key_PageUp);
    // PageUp moves by a page, so it lands somewhere between the first and the last record.
    QVERIFY(grid->CurrentRow() < 30 && grid->CurrentRow() > 1);
    QTest::keyClick(grid, Qt::Key_Home);
    QCOMPARE(grid->CurrentRow(), 1);

    // Left/Right stop on the columns that are seen: the width-0 button and
    // key columns are skipped.
    QCOMPARE(grid->currentIndex().column() + 1, 1);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(grid, Qt::Key_Right);
    // Five presses of Right stop at grid column 3 (内容), because columns 4, 5 and 6 are 0 wide.
    QCOMPARE(grid->currentIndex().column() + 1, 3);
    QCOMPARE(grid->currentIndex().row() + 1, 1);
    grid->SetColumnWidth(5, 60); // 修改 widened: now it is reached
    QTest::keyClick(grid, Qt::Key_Right);
    // After the widening, one Right reaches column 5, and column 4, still 0 wide, is skipped.
    QCOMPARE(grid->currentIndex().column() + 1, 5);

    // Tab leaves the grid.
    QTest::keyClick(grid, Qt::Key_Tab);
    QTRY_VERIFY(after->hasFocus());
}

void TestRecordGrid::textSourceForExport()
{
    RecordGridView grid;
    grid.SetLayout(NotesLikeLayout(22));
    grid.SetRecords(Records(2));
    const GridTextSource source = grid.TextSource();
    // rows and columns follow the grid's numbering: 22 rows including the heading, and 7 columns.
    QCOMPARE(source.rows, 22);
    QCOMPARE(source.columns, 7);
    QCOMPARE(source.text(0, 1), u"时间"_s);
    QCOMPARE(source.text(2, 3), u"body 1"_s);
    QCOMPARE(source.text(21, 3), QString());

    // The source is the grid as it was: a reload meanwhile changes nothing
    // of what it reads (the export reads it on a thread of its own).
    grid.SetRecords(Records(40));
    grid.SetLayout(NotesLikeLayout(5));
    QCOMPARE(source.text(2, 3), u"body 1"_s);
    // Under the layout kept in the source, row 3 is a blank row even though 40 records were loaded
    // since.
    QCOMPARE(source.text(3, 3), QString());
    QCOMPARE(source.text(0, 1), u"时间"_s);
}

void TestRecordGrid::ellipsisPerColumn()
{
    GridLayoutSpec layout = NotesLikeLayout(22);
    // Column 1 cuts its text off and column 2 keeps "…", since Text's last argument in the layout
    // sets the column's ellipsis.
    layout.columns[1].ellipsis = false;
    RecordGridView grid;
    grid.SetLayout(layout);
    grid.SetRecords({{QString(), u"a rather long text that cannot fit in the column"_s,
                      u"a rather long text that cannot fit in the column"_s}});
    grid.SetColumnWidth(1, 60);
    grid.SetColumnWidth(2, 60);
    grid.resize(749, 550);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Same text, same width: only the column that shortens with "…" may
    // differ from the one that just cuts its text off.
    const QImage image = grid.grab().toImage();
    const qreal dpr = grid.devicePixelRatioF();
    const QImage cut =
        image.copy(QRect(grid.CellRect(1, 1).topLeft() * dpr, grid.CellRect(1, 1).size() * dpr));
    const QImage elided =
        image.copy(QRect(grid.CellRect(1, 2).topLeft() * dpr, grid.CellRect(1, 2).size() * dpr));
    QCOMPARE(cut.size(), elided.size());
    QVERIFY(cut != elided);
    // After the model's layout changes, the records and widths are set again, so both cells are
    // compared on the same text and width as before.
    grid.Model()->SetLayout(NotesLikeLayout(22)); // both shorten now
    grid.SetRecords({{QString(), u"a rather long text that cannot fit in the column"_s,
                      u"a rather long text that cannot fit in the column"_s}});
    grid.SetColumnWidth(1, 60);
    grid.SetColumnWidth(2, 60);
    const QImage again = grid.grab().toImage();
    QCOMPARE(
        again.copy(QRect(grid.CellRect(1, 1).topLeft() * dpr, grid.CellRect(1, 1).size() * dpr)),
        again.copy(QRect(grid.CellRect(1, 2).topLeft() * dpr, grid.CellRect(1, 2).size() * dpr)));
}

// A load larger than a slice: the grid's numbering holds every row at once,
// Qt's side grows a slice per turn of the event loop, a new load stops the
// old one's slices, and End reaches the last row before the slices are in.
void TestRecordGrid::largeLoadReachesTheViewInSlices()
{
    // Three full slices plus 5 rows give four slices. The reset brings the first slice, and the
    // next three arrive as three rowsInserted.
    const int records = RecordGridModel::kSliceRows * 3 + 5;
    // TextRows takes its cells one at a time, two per record: the number i + 1 and "x".
    auto rows = std::make_shared<TextRows>(2);
    for (int i = 0; i < records; ++i) {
        rows->Add(QString::number(i + 1));
        rows->Add(u"x"_s);
    }
    RecordGridView grid;
    grid.SetLayout(NotesLikeLayout(22));
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy resets(grid.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(grid.Model(), &QAbstractItemModel::rowsInserted);
    // Grid column 1 reads source column 0, as the check of the last row's text below shows.
    grid.SetRows(GridRows{rows, {-1, 0, 1}});
    QCOMPARE(resets.size(), 1);
    QCOMPARE(grid.RecordCount(), records);
    // The heading row adds one row, since the records exceed the minimum of 22.
    QCOMPARE(grid.RowCount(), records + 1);
    QCOMPARE(grid.Text(records, 1), QString::number(records));
    // Right after the load, Qt's model has only the first slice, even though the grid already
    // answers for every row.
    QCOMPARE(grid.Model()->rowCount(), RecordGridModel::kSliceRows);
    QTRY_COMPARE(grid.Model()->rowCount(), records);
    QCOMPARE(inserts.size(), 3);
    QCOMPARE(grid.verticalHeader()->count(), records);

    // A second load while the first's slices are coming: only its own rows.
    grid.SetRows(GridRows{rows, {-1, 0, 1}});
    // The new load starts over with a single slice.
    QCOMPARE(grid.Model()->rowCount(), RecordGridModel::kSliceRows);
    grid.SetRecords(Records(3));
    QTest::qWait(50);
    // Three records under a minimum of 22 give 21 model rows, and they stay 21 after the wait. The
    // earlier load's remaining slices therefore added nothing.
    QCOMPARE(grid.Model()->rowCount(), 21);

    // End right after a load: the last record becomes current and in view.
    grid.SetRows(GridRows{rows, {-1, 0, 1}});
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End);
    QCOMPARE(grid.CurrentRow(), records);
    // End brings every record into the model at once, without waiting for the slices.
    QCOMPARE(grid.Model()->rowCount(), records);
    QVERIFY(grid.CellRect(records, 1).isValid());
    QVERIFY(
        grid.viewport()->rect().intersects(grid.visualRect(grid.Model()->index(records - 1, 0))));
}

QTEST_MAIN(TestRecordGrid)
#include "tst_record_grid.moc"
