// The 同步 section of the settings page: this computer's place in a sync
// group (the folder a sync engine replicates, the computer's name), the other
// computers seen and when they last wrote, 立即同步, and the 同步冲突 list with
// 取回 for a value that lost. Changes of the other computers are read at
// start, when the folder changes and on demand, on a thread of its own
// (BackgroundReads); recordsChanged() then tells the pages to read again.
#pragma once

#include "data/logic/BackgroundReads.h"
#include "data/logic/Database.h"
#include "sync/logic/SyncEngine.h"

#include <QWidget>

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

    QLabel *StatusLabel() const { return m_status; }
    QPushButton *SyncButton() const { return m_syncNow; }
    QPushButton *SettingsButton() const { return m_settings; }

public Q_SLOTS:
    void SyncLater(int ms);
    void SyncNowClicked();
    void OpenSettings();

Q_SIGNALS:
    // Records came from other computers: pages read their rows again.
    void recordsChanged();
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
    void Watch(const QString &folder);

    Database &m_database;
    BackgroundReads m_reads{this};
    QLabel *m_status = nullptr;
    QPushButton *m_syncNow = nullptr;
    QPushButton *m_settings = nullptr;
    QTimer *m_later = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    Outcome m_last;
    QWidget *m_dialog = nullptr;
    QTreeWidget *m_peerList = nullptr;
    QTreeWidget *m_conflictList = nullptr;
    QLabel *m_dialogStatus = nullptr;
    void FillDialogLists();
};
