/*
 * A settings page laid out at fixed coordinates: a start-up checkbox and sync panel, a manual
 * backup to a chosen folder, a restore from a chosen file, and a list of automatic backups with a
 * keep count. Buttons lead to slots that check the request through CheckBackupRequest or
 * CheckRestoreRequest, act, and report through Notice under the settings caption. Both restore
 * paths end in RestoreFrom, which asks first and emits DatabaseRestored only on success. Each
 * showEvent lists the automatic backups again and reads the keep count from the settings file tied
 * to the database path.
 */
#include "settings/ui/DlgSet.h"

#include "data/ui/DbErrorBox.h"
#include "data/ui/Notice.h"
#include "platform/AppFolders.h"
#include "platform/PrivateProfile.h"
#include "resources/KestrovaIds.h"
#include "settings/logic/AutoBackup.h"
#include "settings/logic/Autostart.h"
#include "settings/logic/BackupRestore.h"
#include "settings/ui/BrowseEdit.h"
#include "settings/ui/SyncPanel.h"
#include "skin/ui/GdipButton.h"
#include "skin/ui/SkinMetrics.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QWindow>

namespace {

// Widgets are named by their numeric resource id, so they can be looked up by id.
QString Id(int id)
{
    return QString::number(id);
}

// Icons come from the Qt resource path ":/png/<id>.png".
QIcon Png(int id)
{
    return QIcon(QStringLiteral(":/png/%1.png").arg(id));
}

// The box only draws a frame and title; the widgets it seems to hold are children of the page,
// placed in page coordinates over it.
QGroupBox *Group(const QString &title, const QRect &rect, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setGeometry(rect);
    return box;
}

QLabel *Label(int id, const QString &text, const QRect &rect, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(Id(id));
    label->setGeometry(rect);
    return label;
}

} // namespace

CDlgSet::CDlgSet(Database &database, QWidget *parent) : QWidget(parent), m_database(database)
{
    setObjectName(Id(kid::IDD_DLG_SET));
    setGeometry(skin::kPageRect);

    // Set on the page, so every child widget inherits the font.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(skin::kFontPixels);
    setFont(font);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin::kPageColour);
    setPalette(pal);
    setAutoFillBackground(true);

    Group(QStringLiteral("设置"), QRect(20, 16, 878, 72), this);
    m_autostart = new QCheckBox(QStringLiteral("开机启动本软件"), this);
    m_autostart->setObjectName(Id(kid::IDC_SET_CHECK_AUTOSTART));
    m_autostart->setGeometry(44, 46, 240, 20);
    // 同步: beside the start-up box, in the same group.
    m_sync = new CSyncPanel(m_database, this);
    m_sync->setGeometry(300, 40, 586, 32);
    // Records changed by a sync are passed on through SyncChangedRecords.
    connect(m_sync, &CSyncPanel::recordsChanged, this, &CDlgSet::SyncChangedRecords);

    Group(QStringLiteral("数据备份"), QRect(20, 104, 878, 150), this);
    Label(kid::IDC_SET_STATIC_BACKUP_PATH, QStringLiteral("请选择备份路径"),
          QRect(44, 136, 300, 18), this);
    m_backupFolder = new BrowseEdit(BrowseEdit::Mode::Folder, Png(kid::IDB_PNG_SET_FOLDER), this);
    m_backupFolder->setObjectName(Id(kid::IDC_SET_EDIT_BACKUP_FOLDER));
    m_backupFolder->setGeometry(44, 165, 560, 24);
    m_backupButton = new CGdipButton(this, kid::IDB_PNG_SET_BACKUP, kid::IDC_SET_BUTTON_BACKUP);
    // The image button is only moved and keeps the size it gave itself.
    m_backupButton->move(622, 165);
    auto *tip = Label(kid::IDC_SET_STATIC_BACKUP_TIP,
                      QStringLiteral("提示：建议将数据备份到U盘或者其他移动存储设备，"
                                     "不要将数据备份到C盘。"),
                      QRect(44, 210, 820, 18), this);
    tip->setWordWrap(true);

    Group(QStringLiteral("数据恢复"), QRect(20, 270, 878, 150), this);
    Label(kid::IDC_SET_STATIC_RESTORE_FILE, QStringLiteral("请选择备份数据"),
          QRect(44, 302, 300, 18), this);
    m_restoreFile = new BrowseEdit(BrowseEdit::Mode::File, Png(kid::IDB_PNG_SET_FILE), this);
    m_restoreFile->setObjectName(Id(kid::IDC_SET_EDIT_RESTORE_FILE));
    m_restoreFile->setGeometry(44, 331, 560, 24);
    m_restoreButton = new CGdipButton(this, kid::IDB_PNG_SET_RESTORE, kid::IDC_SET_BUTTON_RESTORE);
    m_restoreButton->move(622, 331);
    Label(kid::IDC_SET_STATIC_RESTORE_WARN, QStringLiteral("注意：恢复数据将覆盖当前数据"),
          QRect(44, 376, 820, 18), this);

    // The automatic backups: where they are, which there are, how many stay.
    Group(QStringLiteral("自动备份（每天第一次启动和退出时）"), QRect(20, 430, 878, 140), this);
    m_autoFolder = new QLabel(this);
    m_autoFolder->setGeometry(44, 452, 830, 18);
    // Selectable so the folder path can be copied.
    m_autoFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_autoList = new QTreeWidget(this);
    m_autoList->setGeometry(44, 474, 560, 84);
    m_autoList->setAccessibleName(QStringLiteral("自动备份"));
    m_autoList->setRootIsDecorated(false);
    m_autoList->setHeaderLabels(
        {QStringLiteral("备份时间"), QStringLiteral("大小"), QStringLiteral("文件")});
    m_autoList->header()->resizeSection(0, 180);
    m_autoList->header()->resizeSection(1, 100);
    m_autoRestore = new QPushButton(QStringLiteral("还原"), this);
    m_autoRestore->setGeometry(622, 474, 80, 26);
    auto *keepLabel = new QLabel(QStringLiteral("保留份数"), this);
    keepLabel->setGeometry(622, 512, 80, 22);
    m_autoKeep = new QSpinBox(this);
    m_autoKeep->setGeometry(706, 510, 70, 26);
    // The range keeps the count between 1 and kMaxAutoBackupKeep; the default holds only until
    // showEvent reads the stored value.
    m_autoKeep->setRange(1, kMaxAutoBackupKeep);
    m_autoKeep->setValue(kDefaultAutoBackupKeep);
    m_autoKeep->setAccessibleName(QStringLiteral("保留份数"));
    keepLabel->setBuddy(m_autoKeep);
    connect(m_autoRestore, &QPushButton::clicked, this, &CDlgSet::OnRestoreAutoBackup);
    // A double click restores the row just as the button does.
    connect(m_autoList, &QTreeWidget::itemDoubleClicked, this, &CDlgSet::OnRestoreAutoBackup);

    connect(m_backupButton, &QAbstractButton::clicked, this, &CDlgSet::OnBackup);
    connect(m_restoreButton, &QAbstractButton::clicked, this, &CDlgSet::OnRestore);
    connect(m_autostart, &QCheckBox::clicked, this, &CDlgSet::OnAutostartClick);

    // The start-up state is read once here, not on each show.
    ReadAutostart();
}

void CDlgSet::ReadAutostart()
{
    m_autostart->setChecked(IsAutostartOn());
}

void CDlgSet::OnAutostartClick()
{
    // Silent either way: the box keeps what the user chose.
    if (m_autostart->isChecked())
        static_cast<void>(EnableAutostart(ExecutableFolder()));
    else
        static_cast<void>(DisableAutostart());
}

void CDlgSet::OnBackup()
{
    const QString folder = m_backupFolder->text();
    switch (CheckBackupRequest(folder)) {
    case BackupCheck::EmptyPath:
        Notice(settings_text::ChoosePath());
        return;
    case BackupCheck::FolderMissing:
        Notice(settings_text::FolderMissing());
        return;
    case BackupCheck::Ok:
        break;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The same now goes to MakeBackup and to BackupFilePath, so the path reported is built from
    // the time the backup was made with.
    const CopyResult result = MakeBackup(folder, m_database.Path(), now);
    Notice(result.ok() ? settings_text::BackupDone(
                             QDir::toNativeSeparators(QDir::cleanPath(BackupFilePath(folder, now))))
                       : BackupFailureText(result));
}

void CDlgSet::OnRestore()
{
    const QString file = m_restoreFile->text();
    switch (CheckRestoreRequest(file)) {
    case RestoreCheck::EmptyPath:
        Notice(settings_text::ChoosePath());
        return;
    case RestoreCheck::FileMissing:
        Notice(settings_text::FileMissing());
        return;
    case RestoreCheck::NotBackup:
        Notice(settings_text::NotBackup());
        return;
    case RestoreCheck::Ok:
        break;
    }
    // The path checks come before the confirmation, so a bad path never gets a question.
    RestoreFrom(file);
}

void CDlgSet::RestoreFrom(const QString &file)
{
    // Cancelling changes nothing and emits nothing.
    if (!Confirm(settings_text::ConfirmRestore()))
        return;
    const RestoreResult result = RestoreDatabase(file, m_database);
    // Three outcomes: failure; restored but the schema step not ok, with both texts joined by a
    // blank line; and a plain success.
    if (!result.ok())
        Notice(RestoreFailureText(result));
    else if (!result.schema.ok())
        Notice(RestoreDoneText(result) + QStringLiteral("\n\n") + SchemaUpgradeText(result.schema));
    else
        Notice(RestoreDoneText(result));
    // Emitted only after a successful restore, so other pages read the restored data.
    if (result.ok())
        Q_EMIT DatabaseRestored();
}

void CDlgSet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ListAutoBackupFiles();
}

void CDlgSet::ListAutoBackupFiles()
{
    const QString db = m_database.Path();
    const QString folder = AutoBackupFolder(db);
    m_autoFolder->setText(QStringLiteral("位置：") + QDir::toNativeSeparators(folder));
    {
        // Blocks valueChanged while the stored count is loaded, so OnKeepChanged does not write
        // back the value just read.
        const QSignalBlocker quiet(m_autoKeep);
        // A missing key reads as 0 and goes through AutoBackupKeepFrom like any stored value
        // before the box shows it.
        m_autoKeep->setValue(AutoBackupKeepFrom(PrivateProfile::GetInt(
            AutoBackupSection(), AutoBackupKeepKey(), 0, AutoBackupSettingsFile(db))));
    }
    // Disconnecting first keeps the slot connected once; otherwise every show would add another
    // connection and each change would be written once per show.
    disconnect(m_autoKeep, nullptr, this, nullptr);
    connect(m_autoKeep, &QSpinBox::valueChanged, this, &CDlgSet::OnKeepChanged);
    m_autoList->clear();
    const QLocale locale;
    for (const AutoBackupFile &f : ListAutoBackups(folder)) {
        auto *item = new QTreeWidgetItem(
            m_autoList, {f.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         locale.formattedDataSize(f.size, 1, QLocale::DataSizeTraditionalFormat),
                         QFileInfo(f.path).fileName()});
        // The full path rides in UserRole; the visible column shows only the file name.
        item->setData(0, Qt::UserRole, f.path);
    }
    // The newest-listed row is preselected so 还原 works without a click.
    if (m_autoList->topLevelItemCount() > 0)
        m_autoList->setCurrentItem(m_autoList->topLevelItem(0));
    m_autoRestore->setEnabled(m_autoList->topLevelItemCount() > 0);
}

void CDlgSet::OnKeepChanged(int keep)
{
    // Takes effect with the next automatic backup; none is removed now. The
    // field shows the count; a file that cannot take it keeps the old one.
    static_cast<void>(PrivateProfile::WriteString(AutoBackupSection(), AutoBackupKeepKey(),
                                                  QString::number(keep),
                                                  AutoBackupSettingsFile(m_database.Path())));
}

void CDlgSet::OnRestoreAutoBackup()
{
    // With no row chosen, the same notice as an empty path is shown.
    const QTreeWidgetItem *item = m_autoList->currentItem();
    if (!item) {
        Notice(settings_text::ChoosePath());
        return;
    }
    const QString file = item->data(0, Qt::UserRole).toString();
    // The file may have gone since the list was built; the list is refreshed so it no longer
    // offers it.
    if (CheckRestoreRequest(file) != RestoreCheck::Ok) {
        Notice(settings_text::NotBackup());
        ListAutoBackupFiles();
        return;
    }
    RestoreFrom(file);
}

void CDlgSet::Notice(const QString &text)
{
    ShowNotice(this, text, settings_text::Caption());
}

bool CDlgSet::Confirm(const QString &text)
{
    return AskOkCancel(this, text, settings_text::Caption());
}

void CDlgSet::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Left presses that reach the page drag the whole window through the platform's own move.
    if (event->button() != Qt::LeftButton)
        return;
    // The window has no handle until it is created; then nothing happens.
    if (QWindow *handle = window()->windowHandle())
        handle->startSystemMove();
}
