/*
 * Shows this computer's sync state in a status row and runs sync passes. A single-shot timer,
 * m_later, collects triggers from the button, the folder watcher, the recording listener and
 * start-up into one call of SyncNowClicked. That call runs a pass through m_reads and hands its
 * Outcome to Show. Show keeps the result in m_last, rewrites the status, re-aims the watcher
 * through Watch, refills the dialog lists and emits recordsChanged and synced. It then schedules
 * one more run when one was asked for meanwhile or files were not yet whole. OpenSettings builds a
 * modal dialog whose list pointers are set only while exec() runs, so code that fills or reads
 * those lists first checks them for null.
 */
#include "settings/ui/SyncPanel.h"

#include "data/logic/CppSQLite3.h"
#include "data/logic/SchemaUpgrade.h"
#include "data/ui/Notice.h"
#include "settings/ui/BrowseEdit.h"
#include "sync/logic/SyncCapture.h"
#include "sync/logic/SyncFolder.h"
#include "sync/logic/SyncRecorded.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Maps a table name to the label shown in the conflicts list. A name not in the table is shown as
// it stands, so "Foo" gives "Foo".
QString TableText(const QString &table)
{
    static const QHash<QString, QString> names = {{u"Memo"_s, u"记事"_s},
                                                  {u"AddressBook"_s, u"通讯录"_s},
                                                  {u"Website"_s, u"网址"_s},
                                                  {u"Account"_s, u"资金流水"_s},
                                                  {u"Project"_s, u"收支项目"_s},
                                                  {u"CategoryMemo"_s, u"记事分类"_s},
                                                  {u"CategoryAddressBook"_s, u"通讯录分类"_s},
                                                  {u"CategoryWebsite"_s, u"网址分类"_s}};
    return names.value(table, table);
}

// Shows the first element of a JSON array: a string as it is, a number through QString::number,
// and anything else as empty text. That includes null, an object, an empty array and text that
// does not parse. For example `[12.5]` gives "12.5".
QString ValueText(const QString &json)
{
    const QJsonValue v = QJsonDocument::fromJson(json.toUtf8()).array().at(0);
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
}

// Joins each element of a JSON array key with " / ". Strings are kept as they are and other values
// go through toInteger, so `["a",3]` gives "a / 3".
QString KeyText(const QString &json)
{
    QStringList parts;
    for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).array())
        parts.append(v.isString() ? v.toString() : QString::number(v.toInteger()));
    return parts.join(u" / "_s);
}

// Turns an ISO timestamp into local time as "yyyy-MM-dd HH:mm". Empty or unparsable text shows as
// a dash.
QString WhenText(const QString &iso)
{
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    return t.isValid() ? t.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s) : u"—"_s;
}

} // namespace

// The sync button stays disabled until a run reports the database as joined; Show enables it.
CSyncPanel::CSyncPanel(Database &database, QWidget *parent) : QWidget(parent), m_database(database)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_status = new QLabel(u"同步：未开启"_s, this);
    m_status->setMinimumWidth(300);
    m_syncNow = new QPushButton(u"立即同步"_s, this);
    m_settings = new QPushButton(u"同步设置…"_s, this);
    m_syncNow->setEnabled(false);
    row->addWidget(m_status, 1);
    row->addWidget(m_syncNow);
    row->addWidget(m_settings);
    // Single-shot, so each SyncLater restarts the wait: a burst of triggers makes one run, after
    // the last trigger.
    m_later = new QTimer(this);
    m_later->setSingleShot(true);
    m_watcher = new QFileSystemWatcher(this);
    m_syncNow->setAccessibleName(u"立即同步"_s);
    m_settings->setAccessibleName(u"同步设置"_s);
    connect(m_later, &QTimer::timeout, this, &CSyncPanel::SyncNowClicked);
    connect(m_syncNow, &QPushButton::clicked, this, &CSyncPanel::SyncNowClicked);
    connect(m_settings, &QPushButton::clicked, this, &CSyncPanel::OpenSettings);
    // Another computer's file arrived (or a file of a computer not seen
    // before): read it once the sync engine is done with the burst.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            [this] { SyncLater(kFolderSettleMs); });
    // A change made here waits in the database for the run that writes it
    // into the folder: that run comes a moment after the change, so the
    // other computers see it without a click. The listener runs on the
    // thread that recorded; only the window's thread touches the panel.
    m_alive = std::make_shared<CSyncPanel *>(this);
    // The listener holds only a weak copy. lock() fails once the panel's m_alive is gone, and
    // *panel is null after the destructor has run.
    const std::weak_ptr<CSyncPanel *> alive = m_alive;
    // The returned id is kept in m_listener so the destructor can unregister it.
    m_listener = AddRecordedListener([alive](const QString &path) {
        // The call is queued on the application object rather than on the panel, so it still
        // reaches the window's thread after the panel is gone. The liveness check inside then
        // drops it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, path] {
                // Only changes recorded for this panel's database file schedule a run; changes
                // recorded for other paths are ignored.
                if (const auto panel = alive.lock();
                    panel && *panel && (*panel)->m_database.Path() == path)
                    (*panel)->SyncLater(kLocalSettleMs);
            },
            Qt::QueuedConnection);
    });
    // The first run after start-up, once the window is up: only for a
    // database in a group (start-up found it and records its changes) or one
    // start-up could not look at yet. A database that never joined costs no
    // thread and no connection here.
    if (Recording(m_database.Path()) || SchemaUpgradePutOff())
        SyncLater(3000);
}

// Unregisters first so no new calls get queued; nulling the shared cell makes calls already queued
// do nothing.
CSyncPanel::~CSyncPanel()
{
    RemoveRecordedListener(m_listener);
    *m_alive = nullptr;
}

// QTimer::start replaces any pending wait. SyncLater(1500) followed by SyncLater(0) runs at once,
// and the later call's delay always wins.
void CSyncPanel::SyncLater(int ms)
{
    m_later->start(ms);
}

QStringList CSyncPanel::WatchedFolders() const
{
    return m_watcher->directories();
}

// The run started here covers any pending delayed run, so that timer is stopped.
void CSyncPanel::SyncNowClicked()
{
    m_later->stop();
    // One run at a time: a newer run would make the running one's result
    // stale, and the pages would miss what it applied. One more follows.
    if (m_reads.Busy()) {
        m_again = true;
        return;
    }
    m_status->setText(u"同步：正在同步…"_s);
    // The worker gets its own Database object built from m_database, not the panel's reference.
    const Database database(m_database);
    // The first lambda computes an Outcome; the second hands that Outcome to Show.
    m_reads.Start<Outcome>(
        [database](const BackgroundReads::Request &) {
            Outcome out;
            // With no database file the default Outcome is returned, with joined false, so the
            // status reads "not enabled".
            if (!QFileInfo::exists(database.Path()))
                return out; // nothing to sync, and no file made for it
            try {
                out.settings = ReadSyncSettings(database);
                // Joined means settings exist and name a non-empty folder.
                out.joined = out.settings.has_value() && !out.settings->folder.isEmpty();
                if (out.joined) {
                    // Starts recording for a database that joined after start-up, so its local
                    // changes are captured as well.
                    if (!Recording(database.Path()))
                        StartRecording(database.Path());
                    out.report = SyncNow(database);
                    // Settings are read again after the run, so Show and Watch see what the run
                    // left behind.
                    out.settings = ReadSyncSettings(database);
                    out.peers = SyncPeers(database);
                    out.conflicts = SyncConflicts(database);
                }
            } catch (const CppSQLite3Exception &e) {
                out.error = e.Message();
            }
            return out;
        },
        [this](Outcome &out) { Show(out); });
}

void CSyncPanel::Show(Outcome &out)
{
    m_last = out;
    // The sync button is enabled only for a joined database, whether or not the run failed.
    m_syncNow->setEnabled(out.joined);
    if (!out.error.isEmpty()) {
        m_status->setText(u"同步：失败（"_s + out.error + u"）"_s);
    } else if (!out.joined) {
        m_status->setText(u"同步：未开启"_s);
    } else {
        // Example: 2 other computers, at 14:05, with report.applied 3, gives "同步：2 台其他计算机，14:05
        // 收到更新".
        QString text = u"同步：%1 台其他计算机，%2 %3"_s.arg(out.peers.size())
                           .arg(QTime::currentTime().toString(u"HH:mm"_s))
                           .arg(out.report.applied > 0 ? u"收到更新"_s : u"已是最新"_s);
        if (!out.conflicts.isEmpty())
            text += u"，同步冲突 %1 条"_s.arg(out.conflicts.size());
        if (!out.report.unreadable.isEmpty())
            text += u"，%1 个文件暂不完整"_s.arg(out.report.unreadable.size());
        m_status->setText(text);
        QStringList tips;
        for (const SyncPeerInfo &p : std::as_const(out.peers))
            tips.append(u"%1：最后写入 %2"_s.arg(p.name.isEmpty() ? p.computer : p.name,
                                                 WhenText(p.lastWrote)));
        m_status->setToolTip(tips.join(u'\n'));
        // settings is non-empty here because joined requires it.
        Watch(out.settings->folder, out.settings->computer);
    }
    // When not joined, or when the run failed, every watched folder is dropped, so folder changes
    // trigger no runs.
    if (!out.joined || !out.error.isEmpty()) {
        if (!m_watcher->directories().isEmpty())
            m_watcher->removePaths(m_watcher->directories());
    }
    // Refreshes the lists only when the settings dialog is open.
    FillDialogLists();
    if (!out.report.tables.isEmpty())
        Q_EMIT recordsChanged(out.report.tables);
    Q_EMIT synced();
    // A request made during the run goes through the timer with 0 ms, so it starts from the event
    // loop after Show returns. The retry below never pushes back a run that is already pending on
    // the timer.
    if (m_again) {
        m_again = false;
        SyncLater(0);
    } else if (!m_later->isActive() && out.joined &&
               (!out.report.unreadable.isEmpty() || out.report.waiting > 0)) {
        // A file still arriving (or one waiting for another computer's file):
        // read again in a while even when the folder says nothing more.
        SyncLater(kRetryMs);
    }
}

// Builds the wanted folder set and changes only the difference. Example: with {root, root/A}
// watched and root/B now present, only root/B is added; if root/A vanished, only it is removed.
void CSyncPanel::Watch(const QString &folder, const QString &computer)
{
    // The folder of the logs and every other computer's folder in it; this
    // computer's own folder is left out (its own writes are no news). Before
    // any computer wrote, the chosen folder itself, to see the logs' folder
    // appear.
    const QString rootPath = SyncLogRoot(folder);
    const QDir root(rootPath);
    QStringList dirs;
    if (root.exists()) {
        dirs.append(rootPath);
        for (const QString &d : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // The subfolder named after this computer's id is skipped.
            if (d != computer)
                dirs.append(root.filePath(d));
        }
    } else if (QFileInfo(folder).isDir()) {
        dirs.append(folder);
    }
    const QStringList watched = m_watcher->directories();
    QStringList gone;
    for (const QString &d : watched) {
        if (!dirs.contains(d))
            gone.append(d);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString &d : std::as_const(dirs)) {
        if (!watched.contains(d))
            added.append(d);
    }
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

// Does nothing while the dialog is closed; m_peerList and m_conflictList are set and cleared
// together.
void CSyncPanel::FillDialogLists()
{
    if (!m_peerList)
        return;
    m_peerList->clear();
    for (const SyncPeerInfo &p : std::as_const(m_last.peers))
        new QTreeWidgetItem(m_peerList, {p.name.isEmpty() ? p.computer : p.name,
                                         WhenText(p.lastWrote), QString::number(p.applied)});
    // The user's choice in the list stays on the same lost value.
    const auto identity = [](const SyncConflictEntry &c) {
        // The fields are joined with the 0x1f control character, so neighbouring fields cannot run
        // into each other and match a different entry.
        return QStringList{c.table, c.key, c.column, c.loser}.join(u'\x1f');
    };
    QString chosen;
    if (const QTreeWidgetItem *item = m_conflictList->currentItem())
        chosen = item->data(0, Qt::UserRole + 1).toString();
    // Focus is given back to the list after the rebuild, but only if the list had it before.
    const bool hadFocus = m_conflictList->hasFocus();
    m_conflictList->clear();
    int index = 0;
    QTreeWidgetItem *again = nullptr;
    for (const SyncConflictEntry &c : std::as_const(m_last.conflicts)) {
        auto *item = new QTreeWidgetItem(m_conflictList, {TableText(c.table), KeyText(c.key),
                                                          c.column, ValueText(c.value), c.loserName,
                                                          c.takenBack ? u"已取回"_s : QString()});
        // UserRole holds the row's index into m_last.conflicts, which TakeBackSelected uses. Each
        // new Outcome also refills the list, so the index and m_last stay in step.
        item->setData(0, Qt::UserRole, index++);
        item->setData(0, Qt::UserRole + 1, identity(c));
        if (!chosen.isEmpty() && identity(c) == chosen)
            again = item;
    }
    // If the earlier choice is gone, the first row is chosen; an empty list selects nothing.
    if (again)
        m_conflictList->setCurrentItem(again);
    else if (m_conflictList->topLevelItemCount() > 0)
        m_conflictList->setCurrentItem(m_conflictList->topLevelItem(0));
    if (hadFocus)
        m_conflictList->setFocus();
    // The dialog's status line mirrors the panel's status.
    if (m_dialogStatus)
        m_dialogStatus->setText(m_status->text());
}

// The dialog lives on the stack. Its widgets are exposed through members only while exec() runs,
// and those members are cleared right after.
void CSyncPanel::OpenSettings()
{
    QDialog dialog(this);
    dialog.setWindowTitle(u"同步"_s);
    dialog.resize(720, 520);
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    auto *folder =
        new BrowseEdit(BrowseEdit::Mode::Folder, QIcon(QStringLiteral(":/png/156.png")), &dialog);
    folder->setAccessibleName(u"同步文件夹"_s);
    auto *name = new QLineEdit(&dialog);
    name->setAccessibleName(u"本机名称"_s);
    std::optional<SyncSettings> settings;
    // If the settings cannot be read, the dialog opens as it does for a database not in a group.
    try {
        settings = ReadSyncSettings(m_database);
    } catch (const CppSQLite3Exception &) {
    }
    folder->setText(settings ? settings->folder : QString());
    // A stored empty name falls back to the host name.
    name->setText(settings && !settings->name.isEmpty() ? settings->name
                                                        : QSysInfo::machineHostName());
    form->addRow(u"同步文件夹"_s, folder);
    form->addRow(u"本机名称"_s, name);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    // Without settings the button reads "开启同步" (turn on sync); afterwards it reads "保存" (save).
    auto *save = new QPushButton(settings ? u"保存"_s : u"开启同步"_s, &dialog);
    auto *now = new QPushButton(u"立即同步"_s, &dialog);
    buttons->addWidget(save);
    buttons->addWidget(now);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_dialogStatus = new QLabel(m_status->text(), &dialog);
    layout->addWidget(m_dialogStatus);
    layout->addWidget(new QLabel(u"其他计算机"_s, &dialog));
    m_peerList = new QTreeWidget(&dialog);
    m_peerList->setAccessibleName(u"其他计算机"_s);
    m_peerList->setRootIsDecorated(false);
    m_peerList->setHeaderLabels({u"计算机"_s, u"最后写入"_s, u"已读取"_s});
    m_peerList->header()->resizeSection(0, 240);
    m_peerList->header()->resizeSection(1, 160); // "yyyy-MM-dd HH:mm" whole
    layout->addWidget(m_peerList, 1);
    layout->addWidget(new QLabel(u"同步冲突（在别处被更新的修改落选后保留在这里）"_s, &dialog));
    m_conflictList = new QTreeWidget(&dialog);
    m_conflictList->setAccessibleName(u"同步冲突"_s);
    m_conflictList->setRootIsDecorated(false);
    m_conflictList->setHeaderLabels(
        {u"类别"_s, u"记录"_s, u"字段"_s, u"落选的值"_s, u"计算机"_s, u""_s});
    layout->addWidget(m_conflictList, 2);
    auto *takeBack = new QPushButton(u"取回所选的值"_s, &dialog);
    layout->addWidget(takeBack, 0, Qt::AlignLeft);
    // The lists are filled from the last run's outcome before the dialog shows.
    FillDialogLists();

    // Captures dialog-local widgets by reference. This is valid because the connection's context
    // is the dialog, and the lambda can only run during exec().
    connect(save, &QPushButton::clicked, &dialog, [&, this] {
        const QString chosen = folder->text().trimmed();
        // An empty or missing folder shows a notice and joins nothing.
        if (chosen.isEmpty() || !QDir(chosen).exists()) {
            ShowNotice(&dialog, u"请选择一个存在的文件夹（由 Syncthing 等同步软件同步）。"_s,
                       u"同步"_s);
            return;
        }
        try {
            // The folder is stored as an absolute path.
            JoinSyncGroup(m_database, QDir(chosen).absolutePath(), name->text().trimmed());
            save->setText(u"保存"_s);
            // Runs at once, so the new settings take effect and the dialog's lists and status
            // refresh.
            SyncNowClicked();
        } catch (const CppSQLite3Exception &e) {
            ShowNotice(&dialog, e.Message(), u"同步"_s);
        }
    });
    connect(now, &QPushButton::clicked, this, &CSyncPanel::SyncNowClicked);
    takeBack->setAccessibleName(u"取回所选的值"_s);
    connect(takeBack, &QPushButton::clicked, &dialog,
            [&dialog, this] { TakeBackSelected(&dialog); });
    // Activating a row (double-click or Enter) does the same as the take-back button.
    connect(m_conflictList, &QTreeWidget::itemActivated, &dialog,
            [&dialog, this] { TakeBackSelected(&dialog); });
    // Exposed through SettingsDialog() while open.
    m_dialog = &dialog;
    dialog.exec();
    m_dialog = nullptr;
    m_peerList = nullptr;
    m_conflictList = nullptr;
    m_dialogStatus = nullptr;
}

// The stored index is checked against m_last.conflicts before use; an out-of-range index returns
// silently.
void CSyncPanel::TakeBackSelected(QWidget *dialog)
{
    const QTreeWidgetItem *item = m_conflictList ? m_conflictList->currentItem() : nullptr;
    if (!item) {
        ShowNotice(dialog, u"请先在同步冲突中选择一个落选的值。"_s, u"同步"_s);
        return;
    }
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index < 0 || index >= m_last.conflicts.size())
        return;
    const SyncConflictEntry entry = m_last.conflicts[index];
    try {
        // A false result means the record is gone, and a notice is shown. Otherwise the pages
        // showing entry.table reload.
        if (!TakeBackConflict(m_database, entry))
            ShowNotice(dialog, u"这条记录已不存在。"_s, u"同步"_s);
        else
            Q_EMIT recordsChanged({entry.table});
        // Writes the value taken back into the folder and lists it as taken.
        SyncNowClicked();
    } catch (const CppSQLite3Exception &e) {
        ShowNotice(dialog, e.Message(), u"同步"_s);
    }
}
