/*
 * Lets the user pick web addresses to import as website records. The list joins Internet shortcuts
 * found under a folder with bookmarks read from the installed browsers. Fill rebuilds the list
 * from both sources whenever either is read again, greying out addresses already saved or listed
 * higher up. Ticked rows go to ImportWebsites with the chosen category in a background write with
 * progress. While the write runs, the controls are disabled and the dialog refuses to close;
 * m_saved records a save that succeeded.
 */
#include "organiser/ui/DlgWebsiteImport.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/Database.h"
#include "data/ui/BackgroundWrite.h"
#include "data/ui/DbErrorBox.h"
#include "organiser/logic/BrowserBookmarks.h"
#include "organiser/logic/CategoryStore.h"
#include "organiser/ui/RecordPage.h"
#include "resources/KestrovaIds.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/SkinMetrics.h"
#include "skin/ui/XColorStatic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;

// A null folder scans the default favorites folder, while an empty but non-null one is passed to
// Scan as given.
CDlgWebsiteImport::CDlgWebsiteImport(const Database &database, QWidget *parent,
                                     const QString &folder)
    : QDialog(parent), m_database(database)
{
    setObjectName(QString::number(kid::IDD_DLG_WEBSITE_IMPORT));
    setWindowTitle(u"导入网址"_s);
    // Wide enough for the name, the address and the source side by side.
    setFixedSize(784, 396);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin::kPageColour);
    setPalette(pal);

    m_folder = new QLabel(this);
    m_folder->setObjectName(u"FolderLabel"_s);
    m_folder->setGeometry(12, 10, 660, 24);
    auto *choose = new QPushButton(u"选择文件夹…"_s, this);
    choose->setObjectName(u"ChooseFolder"_s);
    choose->setAutoDefault(false);
    choose->setGeometry(680, 10, 92, 24);
    connect(choose, &QPushButton::clicked, this, &CDlgWebsiteImport::ChooseFolder);

    // Column 0 holds both the tick box and the name. Save reads the name and address back from
    // columns 0 and 1.
    m_list = new QTableWidget(0, 4, this);
    m_list->setObjectName(QString::number(kid::IDC_IMPORT_LIST));
    m_list->setGeometry(12, 40, 760, 290);
    m_list->setHorizontalHeaderLabels({u"网站名称"_s, u"网址"_s, u"来源"_s, u"状态"_s});
    m_list->setColumnWidth(0, 300);
    m_list->setColumnWidth(1, 300);
    m_list->setColumnWidth(2, 96);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No cell can be edited, so the text Save reads back is exactly what was found.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setWordWrap(false);

    auto *selectAll = new CGdipButton(this, kid::IDB_PNG_QUANXUAN, kid::IDC_IMPORT_SELECT_ALL);
    selectAll->setGeometry(skin::ButtonRect(12, 350));
    connect(selectAll, &QAbstractButton::clicked, this, &CDlgWebsiteImport::SelectAll);
    auto *inverse = new CGdipButton(this, kid::IDB_PNG_FANXUAN, kid::IDC_IMPORT_INVERSE);
    inverse->setGeometry(skin::ButtonRect(82, 350));
    connect(inverse, &QAbstractButton::clicked, this, &CDlgWebsiteImport::Inverse);

    auto *label = new CXColorStatic(this);
    label->setText(CategoryDefFor(RecordKind::Website).choiceLabel);
    label->SetBackgroundColor(skin::kPageColour);
    label->SetTextColor(Qt::black);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(160, 350, 80, 24);
    m_category = new QComboBox(this);
    m_category->setObjectName(QString::number(kid::IDC_REC_CATEGORY));
    m_category->setGeometry(244, 350, 160, 24);

    auto *save = new CGdipButton(this, kid::IDB_PNG_BAOCUN, kid::IDC_REC_SAVE);
    save->setGeometry(skin::ButtonRect(632, 350));
    connect(save, &QAbstractButton::clicked, this, &CDlgWebsiteImport::Save);
    auto *cancel = new CGdipButton(this, kid::IDB_PNG_QUXIAO, kid::IDC_REC_CANCEL);
    cancel->setGeometry(skin::ButtonRect(709, 350));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);

    // What is saved already is marked, so that importing the same bookmarks
    // again makes no copies unless the user ticks them. A failing read marks
    // nothing; the save reports the database's trouble.
    try {
        m_savedAddresses = SavedWebsiteAddresses(m_database);
    } catch (const CppSQLite3Exception &) {
    }
    // Both calls end in Fill. At set-up the list is filled twice, the second time with the
    // bookmarks and the shortcuts together.
    ReadBrowsers();
    Scan(folder.isNull() ? DefaultFavoritesFolder() : folder);
    const QStringList choices = CategoryChoices(RecordKind::Website, m_database);
    m_category->addItems(choices);
    // With no categories the combo box has no current item, and Save then passes a null string to
    // CategoryToSave.
    m_category->setCurrentIndex(choices.isEmpty() ? -1 : 0);
}

void CDlgWebsiteImport::Scan(const QString &folder)
{
    m_folder->setText(folder.isEmpty() ? u"收藏夹：（无）"_s : u"收藏夹："_s + folder);
    // The old rows go first, so the list stands empty while processEvents repaints during the
    // scan.
    m_list->setRowCount(0);
    // A large tree shows its progress and can be stopped; what was found
    // until then is listed.
    QProgressDialog progress(u"正在查找网址…"_s, u"取消"_s, 0, 0, this);
    // A range of 0 to 0 shows a busy bar, since the number of files is not known beforehand.
    progress.setWindowTitle(u"导入网址"_s);
    // A scan that ends within 400 ms shows no window at all.
    progress.setMinimumDuration(400);
    progress.setAutoReset(false);
    // The callback gets the number of files seen so far, updates the label, keeps the window
    // responsive, and returns false once Cancel is pressed so the scan stops.
    const QList<ShortcutEntry> entries = ScanShortcuts(folder, [&](int files) {
        progress.setLabelText(u"正在查找网址… %1"_s.arg(files));
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.close();
    // Stored before Fill, which reads m_shortcuts together with m_bookmarks.
    m_shortcuts = entries;
    Fill();
}

void CDlgWebsiteImport::ReadBrowsers()
{
    // A profile that cannot be read (a damaged file) adds nothing; the
    // others are listed all the same.
    m_bookmarks.clear();
    for (const BookmarkSource &source : FindBrowserBookmarks())
        m_bookmarks += ReadBookmarks(source);
    Fill();
}

void CDlgWebsiteImport::Fill()
{
    // Shortcuts come first. An address found both as a shortcut and as a bookmark is therefore
    // marked 重复 on the bookmark's row.
    const QList<ShortcutEntry> entries = m_shortcuts + m_bookmarks;
    // Painting is off while the rows are set and back on at the end, so the table repaints once.
    m_list->setUpdatesEnabled(false);
    m_list->setRowCount(int(entries.size()));
    // Rebuilt with the rows, one flag per row; IsMarked reads it.
    m_marked.fill(false, entries.size());
    QSet<QString> listed;
    const QColor markedText(128, 128, 128);
    for (int row = 0; row < entries.size(); ++row) {
        const ShortcutEntry &entry = entries.at(row);
        // Saved already, or listed above (the same bookmark in two
        // browsers): left unticked, and 全选 / 反选 pass it by.
        QString mark;
        // The saved check comes first. An address saved before and found in two browsers shows 已保存
        // on both rows. An unsaved one found twice is plain on the first row and 重复 on the second.
        if (m_savedAddresses.contains(entry.address))
            mark = u"已保存"_s;
        else if (listed.contains(entry.address))
            mark = u"重复"_s;
        // Inserted only after the check, so the first occurrence of an address is never marked 重复.
        listed.insert(entry.address);
        m_marked[row] = !mark.isEmpty();
        auto *name = new QTableWidgetItem(entry.name);
        // Only the name cell can be ticked. Marked rows carry the same flags, so the user can
        // still tick them by hand.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        name->setCheckState(Qt::Unchecked);
        auto *address = new QTableWidgetItem(entry.address);
        address->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // An entry with no source is shown as 收藏夹.
        auto *source = new QTableWidgetItem(entry.source.isEmpty() ? u"收藏夹"_s : entry.source);
        source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *status = new QTableWidgetItem(mark);
        status->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (!mark.isEmpty()) {
            const QString tip =
                mark == u"已保存"_s ? u"这个网址已经保存过了"_s : u"这个网址在列表中已出现过"_s;
            for (QTableWidgetItem *item : {name, address, source, status}) {
                item->setForeground(markedText);
                item->setToolTip(tip);
            }
        }
        m_list->setItem(row, 0, name);
        m_list->setItem(row, 1, address);
        m_list->setItem(row, 2, source);
        m_list->setItem(row, 3, status);
    }
    m_list->setUpdatesEnabled(true);
}

bool CDlgWebsiteImport::IsMarked(int row) const
{
    // A row outside m_marked counts as not marked.
    return row >= 0 && row < m_marked.size() && m_marked.at(row);
}

void CDlgWebsiteImport::ChooseFolder()
{
    // Starts in the default favorites folder, or in the home folder when there is none.
    const QString start =
        DefaultFavoritesFolder().isEmpty() ? QDir::homePath() : DefaultFavoritesFolder();
    const QString folder = QFileDialog::getExistingDirectory(this, u"选择文件夹"_s, start);
    // A cancelled folder dialog returns an empty string and leaves the list as it is.
    if (!folder.isEmpty())
        Scan(folder);
}

void CDlgWebsiteImport::SelectAll()
{
    // Only ticks. A marked row the user ticked by hand stays ticked.
    for (int row = 0; row < m_list->rowCount(); ++row)
        if (!IsMarked(row))
            m_list->item(row, 0)->setCheckState(Qt::Checked);
}

void CDlgWebsiteImport::Inverse()
{
    for (int row = 0; row < m_list->rowCount(); ++row) {
        // Marked rows keep their state, ticked or not.
        if (IsMarked(row))
            continue;
        QTableWidgetItem *item = m_list->item(row, 0);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void CDlgWebsiteImport::Save()
{
    // A second click while the write is running is ignored.
    if (m_saving)
        return;
    const QString category =
        CategoryToSave(m_category->currentIndex() < 0 ? QString() : m_category->currentText());
    QList<ShortcutEntry> ticked;
    for (int row = 0; row < m_list->rowCount(); ++row)
        if (m_list->item(row, 0)->checkState() == Qt::Checked)
            ticked.append({m_list->item(row, 0)->text(), m_list->item(row, 1)->text()});
    // Thousands of rows, or a database another program holds for a while:
    // the window keeps answering, and its controls wait until the write has
    // ended.
    m_saving = true;
    QList<QWidget *> disabled;
    // Only direct, enabled, non-window children are disabled. Just those are enabled again
    // afterwards, so a control that was already disabled stays disabled.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && w->isEnabled()) {
            w->setEnabled(false);
            disabled.append(w);
        }
    // The lambda captures this local reference instead of this.
    const Database &database = m_database;
    // The number of ticked rows sets the progress range. The write runs even when nothing is
    // ticked.
    const std::optional<QString> error = RunWriteWithProgress(
        this, u"正在保存网址…"_s, int(ticked.size()),
        [&ticked, &category, &database](const std::function<void(int)> &progress) {
            ImportWebsites(ticked, category, database, progress);
        });
    for (QWidget *w : disabled)
        w->setEnabled(true);
    m_saving = false;
    if (error) {
        // Nothing was saved: the ticks stay for another try.
        ShowDbError(this, *error);
        return;
    }
    // m_saved is set only after a write without error. accept() closes the dialog, so the caller's
    // exec() returns and Saved() reports true.
    m_saved = true;
    accept();
}

// Esc and the cancel button both come here, so neither one closes the dialog during a save.
void CDlgWebsiteImport::reject()
{
    // A running save ends first.
    if (!m_saving)
        QDialog::reject();
}

void CDlgWebsiteImport::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar is refused the same way while the write runs.
    if (m_saving) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CDlgWebsiteImport::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter are swallowed so they never press a default button or accept the dialog.
    // Saving happens only through the save button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
