/*
 * Previews a bill file as rows to book, lets the user tick rows and pick an item for each, then
 * books the ticked rows. StartRead parses on a background read. Rows checked against the journal
 * reach BillPreviewModel in parts through queued calls to OnPartRead, and OnRead handles how the
 * read ended, including a CSV whose columns must be mapped first. Each start gets a new
 * generation, so parts of an older read are dropped. OnImport books on another thread behind a
 * cancellable progress dialog, then saves the item rules and CSV layout the preview taught.
 */
#include "bookkeeping/ui/DlgBillImport.h"

#include "bookkeeping/ui/BookkeepingUi.h"
#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/ui/BackgroundWrite.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "resources/KestrovaIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A row with a category is keyed by it, and only a row without one falls back to its company, so
// two rows match only when both key on the same field.
QString RuleValueKey(const ImportRow &r, RuleField *field)
{
    if (!r.bill.category.isEmpty()) {
        *field = RuleField::Category;
        return r.bill.category;
    }
    *field = RuleField::Company;
    return r.bill.company;
}

// The 项目 column: a list of the row's kind of items.
class ItemDelegate : public QStyledItemDelegate
{
public:
    ItemDelegate(const QStringList *income, const QStringList *expense, QCheckBox *remember,
                 QObject *parent)
        : QStyledItemDelegate(parent), m_income(income), m_expense(expense), m_remember(remember)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *box = new QComboBox(parent);
        const auto *model = static_cast<const BillPreviewModel *>(index.model());
        // The row's kind picks the list: income items for an income row, expense items otherwise.
        const bool income = model->Rows().at(index.row()).bill.kind == EntryKind::Income;
        // The lists are read through pointers to the dialog's members, so items refilled by
        // FillItems show in editors opened afterwards.
        box->addItems(income ? *m_income : *m_expense);
        box->setAccessibleName(QStringLiteral("项目"));
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // An item not in the list gives findText -1, which leaves the combo with no selection.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // An empty choice keeps the row as it was, so closing the editor without picking does not
        // clear its item.
        if (box->currentText().isEmpty())
            return;
        // Goes through ChooseItem rather than setData so that the remember box decides whether the
        // choice spreads to like rows and becomes a rule.
        static_cast<BillPreviewModel *>(model)->ChooseItem(index.row(), box->currentText(),
                                                           m_remember->isChecked());
    }

private:
    const QStringList *m_income;
    const QStringList *m_expense;
    QCheckBox *m_remember;
};

// Files above this size show their first rows from their beginning alone.
constexpr qint64 kQuickLookBytes = 1024 * 1024;

// The rows of a bill's first 256 KB up to its last line break: the same rows
// the whole file begins with, but for the last one, which may be cut. Not for
// UTF-16 files, whose line breaks are not single bytes.
BillParse ReadBillHead(const QString &path, const CsvMapping &mapping)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first 256 KB is read, whatever the file size.
    QByteArray head = file.read(256 * 1024);
    // A UTF-16 byte-order mark, in either order, gives no head rows, and the full read alone fills
    // the preview.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return {};
    const qsizetype end = head.lastIndexOf('\n');
    if (end < 0)
        return {};
    // The cut falls just after the last newline, so the text handed to ParseBill ends with a line
    // break.
    head.truncate(end + 1);
    return ParseBill(head, mapping);
}

} // namespace

BillPreviewModel::BillPreviewModel(QObject *parent) : QAbstractTableModel(parent) {}

void BillPreviewModel::SetRows(QList<ImportRow> rows)
{
    // The reset also drops the hand-picked rows and the learned rules, since those refer to row
    // numbers and keys of the old rows.
    beginResetModel();
    m_rows = std::move(rows);
    m_chosen.clear();
    m_newRules.clear();
    endResetModel();
    Q_EMIT ticksChanged();
}

void BillPreviewModel::AppendRows(QList<ImportRow> rows)
{
    // No rows means no insert signals; an empty range would give a last row below the first.
    if (rows.isEmpty())
        return;
    // Rules learned while earlier parts were on screen are applied to rows arriving later, so a
    // remembered choice also covers rows not yet read when it was made.
    for (ImportRow &r : rows) {
        if (m_newRules.isEmpty())
            break;
        RuleField field;
        const QString value = RuleValueKey(r, &field);
        // The lookup uses the same key ChooseItem stores under: field, kind and value.
        const auto rule = m_newRules.constFind(RuleKey(field, r.bill.kind, value));
        // Rows with an empty key value take no rule, and r.item changes only on a hit.
        if (!value.isEmpty() && rule != m_newRules.constEnd())
            r.item = std::get<3>(*rule);
    }
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    m_rows.append(std::move(rows));
    endInsertRows();
    Q_EMIT ticksChanged();
}

void BillPreviewModel::SetDefaultItems(const QString &income, const QString &expense)
{
    m_defaultIncome = income;
    m_defaultExpense = expense;
    // Only the item column can change, since ItemOf falls back to these defaults for rows without
    // an item of their own.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, Item), index(rowCount() - 1, Item));
}

QString BillPreviewModel::ItemOf(const ImportRow &row) const
{
    // A chosen or ruled item wins; otherwise the default of the row's kind is used, which may be
    // empty.
    if (!row.item.isEmpty())
        return row.item;
    return row.bill.kind == EntryKind::Income ? m_defaultIncome : m_defaultExpense;
}

void BillPreviewModel::ChooseItem(int row, const QString &item, bool remember)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].item = item;
    // Rows in m_chosen were picked one by one, and a later remembered choice never overwrites
    // them.
    m_chosen.insert(row);
    if (remember) {
        RuleField field;
        const ImportRow &chosen = m_rows.at(row);
        const QString value = RuleValueKey(chosen, &field);
        // A row with neither category nor company has no key, so remembering then only sets this
        // row.
        if (!value.isEmpty()) {
            m_newRules.insert(RuleKey(field, chosen.bill.kind, value),
                              {field, chosen.bill.kind, value, item});
            for (int i = 0; i < m_rows.size(); ++i) {
                RuleField f;
                // Skips the chosen row, rows picked by hand and rows of the other kind;
                // remembering an expense category never touches income rows with the same
                // category.
                if (i == row || m_chosen.contains(i) || m_rows.at(i).bill.kind != chosen.bill.kind)
                    continue;
                // f must match too, so a category equal to another row's company text does not
                // count.
                if (RuleValueKey(m_rows.at(i), &f) == value && f == field)
                    m_rows[i].item = item;
            }
            // Any number of rows may have changed, so the whole item column is announced.
            Q_EMIT dataChanged(index(0, Item), index(rowCount() - 1, Item));
            return;
        }
    }
    Q_EMIT dataChanged(index(row, Item), index(row, Item));
}

int BillPreviewModel::TickedCount() const
{
    int n = 0;
    for (const ImportRow &r : m_rows)
        n += r.ticked ? 1 : 0;
    return n;
}

int BillPreviewModel::DuplicateCount() const
{
    int n = 0;
    for (const ImportRow &r : m_rows)
        n += r.duplicate ? 1 : 0;
    return n;
}

int BillPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int BillPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BillPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ImportRow &r = m_rows.at(index.row());
    if (role == Qt::CheckStateRole && index.column() == Tick)
        return r.ticked ? Qt::Checked : Qt::Unchecked;
    // Duplicates and unticked rows are drawn grey; the check role was answered above, so the tick
    // box still shows its state.
    if (role == Qt::ForegroundRole && (r.duplicate || !r.ticked))
        return QColor(Qt::gray);
    // Only the display and edit roles carry text.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const bool income = r.bill.kind == EntryKind::Income;
    switch (index.column()) {
    case Date:
        return AccountDateText(r.bill.date);
    case Company:
        return r.bill.company;
    case Item: {
        const QString item = ItemOf(r);
        // The placeholder is shown only for display; the edit role gives the empty text, so the
        // editor opens with no selection.
        return item.isEmpty() && role == Qt::DisplayRole ? QStringLiteral("（未选择）") : item;
    }
    case Income:
        // The amount text goes in the income or expense column by kind, and the other column stays
        // empty.
        return income ? r.bill.amount : QString();
    case Expense:
        return income ? QString() : r.bill.amount;
    case Remark:
        return r.bill.remark;
    case Note:
        // A row already in the journal shows that note instead of the bill's own status.
        if (r.duplicate)
            return QStringLiteral("已在账中");
        return r.bill.status;
    default:
        return {};
    }
}

bool BillPreviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    if (index.column() == Tick && role == Qt::CheckStateRole) {
        // Only Qt::Checked ticks the row; a partially checked value counts as unticked.
        m_rows[index.row()].ticked = value.toInt() == Qt::Checked;
        // The whole row is announced, since the tick also changes the grey foreground of every
        // column.
        Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
        Q_EMIT ticksChanged();
        return true;
    }
    if (index.column() == Item && role == Qt::EditRole) {
        // An item set through setData never becomes a rule; only the delegate passes the remember
        // box.
        ChooseItem(index.row(), value.toString(), false);
        return true;
    }
    return false;
}

Qt::ItemFlags BillPreviewModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Tick)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == Item)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant BillPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char16_t *const names[] = {u"导入", u"日期", u"往来单位", u"项目",
                                            u"收入", u"支出", u"备注",     u"说明"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(names[section]) : QVariant();
}

CDlgBillImport::CDlgBillImport(const Database &database, QWidget *parent)
    : QDialog(parent), m_database(database)
{
    setObjectName(QString::number(kid::IDD_DLG_BILL_IMPORT));
    setWindowTitle(QStringLiteral("导入账单"));
    bookui::SetBackground(this);
    resize(860, 560);

    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    auto *fileLabel = new QLabel(QStringLiteral("账单文件："), this);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QString::number(kid::IDC_IMPORT_PATH));
    m_path->setAccessibleName(QStringLiteral("账单文件"));
    fileLabel->setBuddy(m_path);
    auto *browse = new QPushButton(QStringLiteral("选择文件…"), this);
    browse->setObjectName(QString::number(kid::IDC_IMPORT_BROWSE));
    auto *read = new QPushButton(QStringLiteral("读取"), this);
    read->setObjectName(QString::number(kid::IDC_IMPORT_READ));
    read->setAutoDefault(false);
    browse->setAutoDefault(false);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(browse);
    fileRow->addWidget(read);
    layout->addLayout(fileRow);

    m_summary = new QLabel(
        QStringLiteral("请选择支付宝、微信支付的账单，或银行的 CSV、QIF、OFX 对账单。"), this);
    m_summary->setObjectName(QString::number(kid::IDC_IMPORT_SUMMARY));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    // A bank CSV's columns.
    m_mappingBox = new QGroupBox(QStringLiteral("CSV 文件的列"), this);
    auto *grid = new QGridLayout(m_mappingBox);
    const QStringList names{QStringLiteral("日期"),     QStringLiteral("金额（正数为收入）"),
                            QStringLiteral("收入金额"), QStringLiteral("支出金额"),
                            QStringLiteral("往来单位"), QStringLiteral("备注"),
                            QStringLiteral("交易号")};
    // Seven boxes are laid out four to a row: i / 4 gives the grid row and (i % 4) * 2 the label's
    // column, with the box beside it, so i = 5 sits in row 1, columns 2 and 3. This order is the
    // field order MappingFromBoxes and OnRead use.
    for (int i = 0; i < names.size(); ++i) {
        auto *label = new QLabel(names.at(i) + u'：', m_mappingBox);
        auto *box = new QComboBox(m_mappingBox);
        box->setAccessibleName(names.at(i));
        label->setBuddy(box);
        grid->addWidget(label, i / 4, (i % 4) * 2);
        grid->addWidget(box, i / 4, (i % 4) * 2 + 1);
        m_mapping.append(box);
    }
    auto *apply = new QPushButton(QStringLiteral("按这些列读取"), m_mappingBox);
    apply->setAutoDefault(false);
    // Row 1 holds boxes 4 to 6 in columns 0 to 5, so column 7 is free for the button.
    grid->addWidget(apply, 1, 7);
    m_mappingBox->hide();
    layout->addWidget(m_mappingBox);

    auto *itemsRow = new QHBoxLayout;
    auto *incomeLabel = new QLabel(QStringLiteral("未分类的收入记到："), this);
    m_defaultIncome = new QComboBox(this);
    m_defaultIncome->setObjectName(QString::number(kid::IDC_IMPORT_DEFAULT_INCOME));
    m_defaultIncome->setAccessibleName(QStringLiteral("未分类的收入记到"));
    incomeLabel->setBuddy(m_defaultIncome);
    auto *expenseLabel = new QLabel(QStringLiteral("未分类的支出记到："), this);
    m_defaultExpense = new QComboBox(this);
    m_defaultExpense->setObjectName(QString::number(kid::IDC_IMPORT_DEFAULT_EXPENSE));
    m_defaultExpense->setAccessibleName(QStringLiteral("未分类的支出记到"));
    expenseLabel->setBuddy(m_defaultExpense);
    m_remember = new QCheckBox(QStringLiteral("记住为同一分类选的项目"), this);
    // Remember starts on, so an item picked in the preview spreads to like rows by default and is
    // saved as a rule on import.
    m_remember->setChecked(true);
    itemsRow->addWidget(incomeLabel);
    itemsRow->addWidget(m_defaultIncome, 1);
    itemsRow->addWidget(expenseLabel);
    itemsRow->addWidget(m_defaultExpense, 1);
    itemsRow->addWidget(m_remember);
    layout->addLayout(itemsRow);

    m_model = new BillPreviewModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QString::number(kid::IDC_IMPORT_PREVIEW));
    m_view->setAccessibleName(QStringLiteral("预览"));
    m_view->setModel(m_model);
    m_view->setItemDelegateForColumn(
        BillPreviewModel::Item,
        new ItemDelegate(&m_incomeItems, &m_expenseItems, m_remember, m_view));
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab goes on to 导入 and 取消; the arrows move in the table.
    m_view->setTabKeyNavigation(false);
    // Rows of one height: a bill of 100,000 rows shows its first screen at once.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Widths for the first seven columns; the last column stretches to fill the rest.
    const int widths[] = {40, 80, 150, 90, 80, 80, 200};
    for (int c = 0; c < 7; ++c)
        m_view->setColumnWidth(c, widths[c]);
    layout->addWidget(m_view, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_import = new QPushButton(QStringLiteral("导入"), this);
    m_import->setObjectName(QString::number(kid::IDC_BOOK_SAVE));
    // Import stays off until ShowCounts finds at least one ticked row after a read has ended.
    m_import->setEnabled(false);
    m_import->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QString::number(kid::IDC_BOOK_CANCEL));
    cancel->setAutoDefault(false);
    buttons->addWidget(m_import);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, &CDlgBillImport::OnBrowse);
    // The path is trimmed before reading, so spaces around a pasted path do not matter.
    connect(read, &QPushButton::clicked, this, [this] { StartLoad(m_path->text().trimmed()); });
    connect(m_path, &QLineEdit::returnPressed, this,
            [this] { StartLoad(m_path->text().trimmed()); });
    connect(apply, &QPushButton::clicked, this, &CDlgBillImport::OnApplyMapping);
    connect(m_import, &QPushButton::clicked, this, &CDlgBillImport::OnImport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every tick change and every appended part recounts the rows and rewrites the summary.
    connect(m_model, &BillPreviewModel::ticksChanged, this, &CDlgBillImport::ShowCounts);
    auto defaultsChanged = [this] {
        m_model->SetDefaultItems(m_defaultIncome->currentText(), m_defaultExpense->currentText());
    };
    connect(m_defaultIncome, &QComboBox::currentTextChanged, this, defaultsChanged);
    connect(m_defaultExpense, &QComboBox::currentTextChanged, this, defaultsChanged);

    // Items are read after the combos exist, because FillItems fills them.
    FillItems();
}

void CDlgBillImport::FillItems()
{
    m_incomeItems.clear();
    m_expenseItems.clear();
    // A database error shows the error and leaves whatever was read; the combos are filled in any
    // case.
    try {
        ReadItemNames(m_database, KindText(EntryKind::Income), m_incomeItems);
        ReadItemNames(m_database, KindText(EntryKind::Expense), m_expenseItems);
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    m_defaultIncome->clear();
    m_defaultExpense->clear();
    // The empty first entry means no default, so rows without an item stay without one until one
    // is chosen.
    m_defaultIncome->addItem(QString());
    m_defaultExpense->addItem(QString());
    m_defaultIncome->addItems(m_incomeItems);
    m_defaultExpense->addItems(m_expenseItems);
}

void CDlgBillImport::OnBrowse()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择账单"), m_path->text(),
        QStringLiteral("账单文件(*.csv *.xlsx *.qif *.ofx *.qfx);;所有文件(*.*)"));
    if (path.isEmpty())
        return;
    m_path->setText(QDir::toNativeSeparators(path));
    StartLoad(path);
}

// What reading a bill hands back once it has ended: the rows went to the
// preview as they were read; this is how the reading ended.
struct CDlgBillImport::BillLoad
{
    BillParse parse;            // without its rows
    bool chosenMapping = false; // read with the columns the user chose
    QStringList header;         // a bank CSV's header when it needs a mapping
    CsvMapping mapping;         // the mapping the rows were read with (remembered or guessed)
    bool mappingUsed = false;
    // Set when the database failed during the read; OnRead then empties the preview and shows the
    // error.
    std::optional<CppSQLite3Exception> dbError;
};

void CDlgBillImport::StartLoad(const QString &path)
{
    // A new file is read with no chosen mapping, so a CSV layout is taken from a saved one or
    // guessed.
    StartRead(path, std::nullopt);
}

void CDlgBillImport::Load(const QString &path)
{
    StartLoad(path);
    // Waits only while a read is running: a local event loop runs until previewRead, so the caller
    // returns with the read finished while the window keeps handling events.
    if (!m_loading)
        return;
    QEventLoop loop;
    connect(this, &CDlgBillImport::previewRead, &loop, &QEventLoop::quit);
    loop.exec();
}

void CDlgBillImport::StartRead(const QString &path, const std::optional<CsvMapping> &chosen)
{
    // With a chosen mapping the same file is read again, so the path, header and used mapping are
    // kept; a new file clears them.
    if (!chosen) {
        m_path->setText(path);
        m_header.clear();
        m_usedMapping = {};
    }
    m_loading = true;
    m_import->setEnabled(false);
    // Defaults are pushed to the model before the rows are cleared, so parts arriving later show
    // the current defaults.
    m_model->SetDefaultItems(m_defaultIncome->currentText(), m_defaultExpense->currentText());
    m_model->SetRows({});
    m_summary->setText(QStringLiteral("正在读取账单…"));
    // The worker gets its own copies of the database, path and mapping, and it reaches the dialog
    // only through queued calls.
    const Database database = m_database;
    // The generation returned here is what OnPartRead compares against, so parts from an older
    // read are dropped.
    m_loadGeneration = m_reads.Start<BillLoad>(
        [this, database, path, chosen](const BackgroundReads::Request &request) {
            BillLoad out;
            out.chosenMapping = chosen.has_value();
            try {
                // The worker opens its own connection instead of sharing one with the window's
                // thread.
                CppSQLite3DB db;
                db.Open(database);
                ImportCheck check(db, ReadImportRules(database));
                // sent counts the rows already posted, so each call posts only the rows beyond it:
                // called with 50 rows after 30 were sent, it posts rows 30 to 49.
                qsizetype sent = 0;
                // Rows checked against the journal go to the preview in parts,
                // in the order they were read.
                const auto send = [&](const QList<BillRow> &rows) {
                    // A cancelled request returns false, so the parse can stop early.
                    if (request.Cancelled())
                        return false;
                    // A list no longer than what was already sent adds nothing, as when the full
                    // read reaches the rows the head already sent.
                    if (rows.size() <= sent)
                        return true;
                    QList<ImportRow> part;
                    part.reserve(rows.size() - sent);
                    for (qsizetype i = sent; i < rows.size(); ++i)
                        part.append(check.Prepare(rows.at(i)));
                    sent = rows.size();
                    // The part is moved into a queued call, so OnPartRead runs on the dialog's
                    // thread with this request's generation.
                    QMetaObject::invokeMethod(
                        this,
                        [this, generation = request.Generation(),
                         part = std::move(part)]() mutable { OnPartRead(generation, part); },
                        Qt::QueuedConnection);
                    return true;
                };
                // A long bill's first screen comes from its beginning, read on
                // its own while the whole file is still to be split.
                if (QFileInfo(path).size() > kQuickLookBytes) {
                    const BillParse head = ReadBillHead(path, chosen.value_or(CsvMapping()));
                    // The head's last row is left out since it may be cut at 256 KB, so a head of
                    // one row sends nothing early. The rows it does send count in sent, so the
                    // full read goes on after them.
                    if (head.error.isEmpty() && !head.needsMapping && head.rows.size() > 1)
                        send(head.rows.first(head.rows.size() - 1));
                }
                BillParse parse = ReadBillFile(path, chosen.value_or(CsvMapping()), send);
                // Only a new file does this: a CSV with unknown columns is read again with the
                // layout saved for its header, or else one guessed from it.
                if (!chosen && parse.needsMapping) {
                    out.header = parse.header;
                    const CsvMapping remembered = ReadLayoutMapping(database, parse.header);
                    out.mapping = remembered.IsUsable() ? remembered : GuessMapping(parse.header);
                    if (out.mapping.IsUsable()) {
                        out.mappingUsed = true;
                        // The re-read uses the same send, so posting goes on from where sent
                        // stands.
                        parse = ReadBillFile(path, out.mapping, send);
                    }
                }
                // Rows the parse did not pass to send while reading go out in one last call.
                if (parse.error.isEmpty() && !parse.needsMapping && sent < parse.rows.size())
                    send(parse.rows);
                // The rows are dropped from the result, since the preview already holds them.
                parse.rows.clear();
                out.parse = std::move(parse);
            } catch (const CppSQLite3Exception &e) {
                out.dbError = e;
            }
            return out;
        },
        [this](BillLoad &load) { OnRead(load); });
}

void CDlgBillImport::OnPartRead(quint64 generation, QList<ImportRow> &rows)
{
    if (generation != m_loadGeneration)
        return; // a newer read has begun
    m_model->AppendRows(std::move(rows));
}

void CDlgBillImport::OnRead(BillLoad &load)
{
    m_loading = false;
    // A database error ends the read with an empty preview and no summary; previewRead is still
    // emitted so a waiting Load returns.
    if (load.dbError) {
        m_model->SetRows({});
        m_summary->setText(QString());
        ShowDbError(this, *load.dbError);
        Q_EMIT previewRead();
        return;
    }
    // The mapping boxes are rebuilt only for a new file; a read with a chosen mapping leaves the
    // user's choices in them.
    if (!load.chosenMapping) {
        if (!load.header.isEmpty()) {
            m_header = load.header;
            const CsvMapping &m = load.mapping;
            const int values[] = {m.date,    m.amount, m.income, m.expense,
                                  m.company, m.remark, m.tradeNo};
            for (int i = 0; i < m_mapping.size(); ++i) {
                QComboBox *box = m_mapping.at(i);
                box->clear();
                // Each box starts with （无） holding -1, then one entry per header column holding
                // its index, so entry value+1 is column value. An amount at column 2 selects entry
                // 3, and -1 selects （无）.
                box->addItem(QStringLiteral("（无）"), -1);
                for (int c = 0; c < load.header.size(); ++c)
                    box->addItem(load.header.at(c), c);
                box->setCurrentIndex(values[i] + 1);
            }
            m_mappingBox->show();
            // The layout is kept for saving only when it was actually used to read the rows.
            if (load.mappingUsed)
                m_usedMapping = load.mapping;
        } else {
            m_mappingBox->hide();
        }
    }
    const BillParse &parse = load.parse;
    if (!parse.error.isEmpty()) {
        m_model->SetRows({});
        m_summary->setText(parse.error);
        m_import->setEnabled(false);
        ShowNotice(this, parse.error);
    } else if (parse.needsMapping) {
        m_model->SetRows({});
        m_summary->setText(
            QStringLiteral("请指出 CSV 文件里日期和金额所在的列，再按“按这些列读取”。"));
        m_import->setEnabled(false);
    } else {
        // The format name is kept as a property of the summary label, so ShowCounts can put it
        // into every later summary.
        m_summary->setProperty("format", BillFormatText(parse.format));
        ShowCounts();
    }
    Q_EMIT previewRead();
}

CsvMapping CDlgBillImport::MappingFromBoxes() const
{
    CsvMapping m;
    // The field order matches the box order built in the constructor.
    int *fields[] = {&m.date, &m.amount, &m.income, &m.expense, &m.company, &m.remark, &m.tradeNo};
    for (int i = 0; i < m_mapping.size(); ++i)
        *fields[i] = m_mapping.at(i)->currentData().toInt();
    return m;
}

void CDlgBillImport::OnApplyMapping()
{
    const CsvMapping m = MappingFromBoxes();
    if (!m.IsUsable()) {
        ShowNotice(this,
                   QStringLiteral("请选择日期一列，以及金额一列（或者收入金额和支出金额两列）。"));
        return;
    }
    // Kept now, but saved only after a successful import.
    m_usedMapping = m;
    StartRead(m_path->text().trimmed(), m);
}

void CDlgBillImport::ShowCounts()
{
    const int total = m_model->rowCount();
    // While reading, import stays off and the summary shows the rows received so far; the final
    // counts come once OnRead clears m_loading.
    if (m_loading) {
        m_import->setEnabled(false);
        if (total > 0)
            m_summary->setText(QStringLiteral("正在读取账单：已读 %1 行…").arg(total));
        return;
    }
    if (total == 0) {
        m_import->setEnabled(false);
        return;
    }
    const int ticked = m_model->TickedCount();
    m_summary->setText(QStringLiteral("%1：共 %2 行，其中 %3 行已在账中；将导入勾选的 %4 行。")
                           .arg(m_summary->property("format").toString())
                           .arg(total)
                           .arg(m_model->DuplicateCount())
                           .arg(ticked));
    // Import is enabled only with at least one ticked row.
    m_import->setEnabled(ticked > 0);
}

void CDlgBillImport::OnImport()
{
    // Works on a copy: items, defaults included, are resolved into it without changing what the
    // preview shows.
    QList<ImportRow> rows = m_model->Rows();
    int missingIncome = 0, missingExpense = 0;
    for (ImportRow &r : rows) {
        r.item = m_model->ItemOf(r);
        // Only ticked rows need an item; unticked ones may stay empty.
        if (r.ticked && r.item.isEmpty())
            ++(r.bill.kind == EntryKind::Income ? missingIncome : missingExpense);
    }
    if (missingIncome > 0 || missingExpense > 0) {
        // With both kinds missing an item, only the income count is told.
        ShowNotice(this,
                   missingIncome > 0
                       ? QStringLiteral("有 %1 行收入还没有项目，请选择未分类的收入记到哪个项目。")
                             .arg(missingIncome)
                       : QStringLiteral("有 %1 行支出还没有项目，请选择未分类的支出记到哪个项目。")
                             .arg(missingExpense));
        return;
    }
    ImportResult result;
    std::optional<CppSQLite3Exception> failure;
    // The save time is fixed once, kept in m_saveTime and handed to the booking.
    m_saveTime = QDateTime::currentDateTime();
    const Database database = m_database;
    const QDateTime saveTime = m_saveTime;
    // The hook is copied so the booking thread does not read the dialog's member.
    const std::function<void(int)> hook = m_bookingHook;
    // The booking runs on a thread of its own; the window keeps answering
    // and 取消 on the progress dialog stops it before anything is kept.
    const std::optional<QString> error =
        RunCancellableWrite(this, QStringLiteral("正在导入账单…"), static_cast<int>(rows.size()),
                            [&](const std::function<bool(int)> &progress) {
                                try {
                                    result =
                                        BookImport(database, rows, saveTime, [&](int done, int) {
                                            // Each step reports progress, and false from it stops
                                            // the booking. With a hook, the hook runs after the
                                            // step and progress is asked again, so a cancel made
                                            // during the hook is also seen.
                                            if (!progress(done))
                                                return false;
                                            if (!hook)
                                                return true;
                                            hook(done);
                                            return progress(done);
                                        });
                                } catch (const CppSQLite3Exception &e) {
                                    failure = e;
                                }
                            });
    if (failure) {
        ShowDbError(this, *failure); // nothing was booked; the preview stays
        return;
    }
    // An error from the write runner itself, with no database exception, is shown the same way,
    // and the dialog stays open.
    if (error) {
        ShowDbError(this, *error);
        return;
    }
    // A cancelled booking keeps nothing, and the preview stays for another try.
    if (result.cancelled) {
        ShowNotice(this, QStringLiteral("导入已取消，没有记入任何记录。"));
        return;
    }
    m_saved = true;
    m_booked = result.booked;
    // The booked rows are kept with their resolved items, defaults included.
    m_bookedRows = rows;
    m_stamp = result.stamp;
    // What this preview taught is kept for the next bill.
    try {
        // Rules and the layout are saved after booking; a failure here is shown but does not undo
        // the import, and the dialog still closes.
        for (const auto &[field, kind, value, item] : m_model->NewRules())
            SaveImportRule(m_database, field, kind, value, item);
        if (!m_header.isEmpty() && m_usedMapping.IsUsable())
            SaveLayoutMapping(m_database, m_header, m_usedMapping);
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    ShowNotice(this, QStringLiteral("已导入 %1 条记录。").arg(result.booked));
    accept();
}
