/*
 * Builds the bin page: a kind filter, a note, restore and empty buttons, and a three-column list
 * filled by a background read. Reload captures a Database copy, the chosen kind and one clock
 * reading, runs ReadBin through m_reads away from the window's thread, then shows the rows and
 * emits loaded(). m_entries holds the same rows in the same order as the list, so OnRestore and
 * OnEmpty turn selections and counts into entries through it. m_load is given the page's first
 * Reload; showEvent and OnDatabaseRestored reload only once m_load reports Loaded().
 */
#include "settings/ui/DlgRecycleBin.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/FirstShowLoad.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/ListCtrlCl.h"
#include "skin/ui/SkinMetrics.h"

#include <QComboBox>
#include <QLabel>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The order is the filter box's order: box index i (i ≥ 1) stands for kKinds[i − 1], and index 0
// is the all-kinds item that Kind() maps to no kind.
constexpr BinKind kKinds[] = {BinKind::Account, BinKind::Memo, BinKind::AddressBook,
                              BinKind::Website, BinKind::Project};

// The worker's result: the entries and any database exception, carried back so the error box opens
// on the window's thread instead of the exception being thrown across threads.
struct BinRead
{
    QList<BinEntry> entries;
    std::optional<CppSQLite3Exception> error;
};

} // namespace

CDlgRecycleBin::CDlgRecycleBin(Database &database, QWidget *parent)
    : QWidget(parent), m_database(database)
{
    setObjectName(QString::number(kid::IDD_DLG_RECYCLE_BIN));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin::kPageColour);
    setPalette(pal);
    // Set here because it needs this; tests replace it to answer the question themselves.
    confirm = [this](const QString &question) { return AskOkCancel(this, question); };

    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QString::number(kid::IDC_BIN_KIND));
    m_kindBox->addItem(u"全部"_s);
    for (BinKind kind : kKinds)
        m_kindBox->addItem(BinKindText(kind));
    m_kindBox->setGeometry(1, 2, 90, 24);
    // Each change of filter reads the bin again for the new kind.
    connect(m_kindBox, &QComboBox::currentIndexChanged, this, [this] { Reload(); });

    m_note = new QLabel(u"删除的记录在这里保留 %1 天，之后自动清除。"_s.arg(kBinKeepDays), this);
    m_note->setObjectName(QString::number(kid::IDC_BIN_NOTE));
    m_note->setGeometry(100, 4, 400, 20);

    auto *restore = new CGdipButton(this, kid::IDB_PNG_HUANYUAN, kid::IDC_BIN_RESTORE);
    restore->setGeometry(skin::ButtonRect(769, 1));
    connect(restore, &QAbstractButton::clicked, this, &CDlgRecycleBin::OnRestore);
    auto *empty = new CGdipButton(this, kid::IDB_PNG_QINGKONG, kid::IDC_BIN_EMPTY);
    empty->setGeometry(skin::ButtonRect(837, 1));
    connect(empty, &QAbstractButton::clicked, this, &CDlgRecycleBin::OnEmpty);

    m_list = new CListCtrlCl(this);
    m_list->setObjectName(QString::number(kid::IDC_BIN_LIST));
    m_list->SetBkColor(skin::kListColour);
    m_list->SetTextColor(Qt::white);
    m_list->SetFontHW(skin::kFontPixels, 0);
    m_list->SetRowHeight(25);
    m_list->Header()->SetBkColor(skin::kListColour.red(), skin::kListColour.green(),
                                 skin::kListColour.blue(), 0);
    m_list->Header()->SetTextColor(skin::kListHeadingColour);
    m_list->Header()->SetFontHW(skin::kFontPixels, 0);
    m_list->InsertColumn(u"类别"_s, 0, 90);
    m_list->InsertColumn(u"内容"_s, 1, 620);
    m_list->InsertColumn(u"删除时间"_s, 2, 190);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setGeometry(1, 28, 917, 548);

    m_load = new FirstShowLoad(this, [this] { Reload(); });
}

std::optional<BinKind> CDlgRecycleBin::Kind() const
{
    const int index = m_kindBox->currentIndex();
    // Example: index 0 (all kinds), −1 (empty box) or anything above 5 gives no kind; index 3
    // gives kKinds[2], AddressBook.
    if (index <= 0 || index > static_cast<int>(std::size(kKinds)))
        return std::nullopt;
    return kKinds[index - 1];
}

void CDlgRecycleBin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // What other pages deleted since it was last shown.
    if (m_load->Loaded())
        Reload();
}

void CDlgRecycleBin::OnDatabaseRestored()
{
    if (m_load->Loaded())
        Reload();
}

void CDlgRecycleBin::Reload()
{
    // The worker gets its own Database copy and by-value captures of the kind and time, rather
    // than reading the page's members from another thread.
    const Database database(m_database);
    const std::optional<BinKind> kind = Kind();
    // The clock is read once, so the whole read uses one "now"; tests move it to age entries.
    const QDateTime now = clock();
    m_reads.Start<BinRead>(
        [database, kind, now](const BackgroundReads::Request &) {
            BinRead read;
            try {
                read.entries = ReadBin(database, kind, now);
            } catch (const CppSQLite3Exception &e) {
                read.error = e;
            }
            return read;
        },
        [this](BinRead &read) {
            // Show runs even after an error, with whatever entries were read, which is none when
            // ReadBin threw.
            Show(read.entries);
            if (read.error) {
                m_load->Rearm();
                ShowDbError(this, *read.error);
            }
            // loaded() is emitted on success and on error alike, so anyone waiting for it is
            // always released.
            Q_EMIT loaded();
        });
}

void CDlgRecycleBin::Show(const QList<BinEntry> &entries)
{
    // m_entries is replaced before the rows are rebuilt, so afterwards list row i is m_entries[i].
    m_entries = entries;
    m_list->DeleteAllItems();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const int row = m_list->InsertItem(static_cast<int>(i), BinKindText(entries[i].kind));
        m_list->SetItemText(row, 1, entries[i].label);
        m_list->SetItemText(row, 2, entries[i].deletedAt);
    }
}

void CDlgRecycleBin::OnRestore()
{
    QList<qint64> ids;
    QList<BinKind> kinds;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows) {
        // Selected rows with no matching entry are skipped instead of indexing past m_entries.
        if (index.row() < 0 || index.row() >= m_entries.size())
            continue;
        const BinEntry &entry = m_entries[index.row()];
        ids.append(entry.id);
        // Each kind is listed once, however many of its records were restored.
        if (!kinds.contains(entry.kind))
            kinds.append(entry.kind);
    }
    if (ids.isEmpty()) {
        ShowNotice(this, u"请先选择要还原的记录。"_s);
        return;
    }
    try {
        const BinRestore result = RestoreFromBin(m_database, ids);
        // restored() is emitted only when at least one record came back; records blocked by an
        // existing number or name are counted in the notice.
        if (!result.restored.isEmpty())
            Q_EMIT restored(kinds);
        if (!result.taken.isEmpty())
            ShowNotice(this, u"有 %1 条记录未能还原：已有同样编号或名称的记录。"_s.arg(
                                 result.taken.size()));
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    // The list is reread after success and after an error, so it shows what the database now
    // holds.
    Reload();
}

void CDlgRecycleBin::OnEmpty()
{
    // With nothing shown, no question is asked and nothing is deleted.
    if (m_entries.isEmpty())
        return;
    const std::optional<BinKind> kind = Kind();
    // With a kind chosen, its name followed by "的" goes into the question; for all kinds that part
    // is empty. The count is the number of rows shown.
    const QString what = kind ? BinKindText(*kind) + u"的"_s : QString();
    if (!confirm(u"您确定要清空回收站中%1 %2 条记录吗？清空后不能还原。"_s.arg(what).arg(
            m_entries.size())))
        return;
    try {
        // The bin is emptied by the filter kind, not by the ids of the rows on screen.
        EmptyBin(m_database, kind);
    } catch (const CppSQLite3Exception &e) {
        ShowDbError(this, e);
    }
    Reload();
}
