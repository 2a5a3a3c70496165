// The 同步 section of the settings page: this computer's place in a sync
// group (the folder a sync engine replicates, the computer's name), the other
// computers seen and when they last wrote, 立即同步, and the 同步冲突 list with
// 取回 for a value that lost. Changes of the other computers are read at
// start, when the folder changes (the folder and the other computers' folders
// are watched, and a burst of changes makes one run), on demand, and a moment
// after this computer recorded a change of its own (written out then), on a
// thread of its own (BackgroundReads); recordsChanged() then tells the pages
// which tables to read again.
#pragma once

#include "data/logic/BackgroundReads.h"
#include "data/logic/Database.h"
#include "sync/logic/SyncEngine.h"

#include <QWidget>

#include <memory>

class BrowseEdit;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

class CSyncPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CSyncPanel(Database &database, QWidget *parent = nullptr);
    ~CSyncPanel() override;

    // How long a change in the folder or a change of this computer waits
    // before the run, so that a burst of files makes one run.
    static constexpr int kFolderSettleMs = 1500;
    static constexpr int kLocalSettleMs = 2000;
    // A file not whole yet is read again after this long.
    static constexpr int kRetryMs = 30000;

    QLabel *StatusLabel() const { return m_status; }
    QPushButton *SyncButton() const { return m_syncNow; }
    QPushButton *SettingsButton() const { return m_settings; }
    // The folders watched for the other computers' files.
    QStringList WatchedFolders() const;
    // The settings dialog while it is open (tests).
    QWidget *SettingsDialog() const { return m_dialog; }
    QTreeWidget *ConflictList() const { return m_conflictList; }
    QTreeWidget *PeerList() const { return m_peerList; }

public Q_SLOTS:
    void SyncLater(int ms);
    void SyncNowClicked();
    void OpenSettings();

Q_SIGNALS:
    // Records came from other computers (or a lost value was taken back) in
    // these tables: pages showing them read their rows again.
    void recordsChanged(const QStringList &tables);
    void synced(); // a run ended (the status says how)

private:
    struct Outcome
    {
        bool joined = false;
        std::optional<SyncSettings> settings;
        SyncRunReport report;
        QList<SyncPeerInfo> peers;
        QList<SyncConflictEntry> conflicts;
        QString error;
    };
    void Show(Outcome &outcome);
    void Watch(const QString &folder, const QString &computer);
    void TakeBackSelected(QWidget *dialog);

    Database &m_database;
    BackgroundReads m_reads{this};
    QLabel *m_status = nullptr;
    QPushButton *m_syncNow = nullptr;
    QPushButton *m_settings = nullptr;
    QTimer *m_later = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    Outcome m_last;
    bool m_again = false; // asked while a run was going: one more after it
    // Lets the recording's listener (any thread) reach this panel only
    // while it lives: checked on the window's thread.
    std::shared_ptr<CSyncPanel *> m_alive;
    int m_listener = 0;
    QWidget *m_dialog = nullptr;
    QTreeWidget *m_peerList = nullptr;
    QTreeWidget *m_conflictList = nullptr;
    QLabel *m_dialogStatus = nullptr;
    void FillDialogLists();
};
