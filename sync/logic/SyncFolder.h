// The files a computer writes into the sync folder, and reading everyone's.
//
//   <folder>/Kestrova-sync/<computer>/<seq, 12 digits>.kcs   its log, one
//       changeset a file, never changed once written
//   <folder>/Kestrova-sync/<computer>/state.json             what it has read
//
// A log file is one line of JSON (format, computer, name, seq, hlc, seen:
// how far it had read every other computer's log, written, size and sha256
// of the changeset), a newline, then the changeset as SQLite's session
// extension made it: the synced tables' changes, and the rows of SyncConflict
// its writer added (values it saw lose). Files are written under a dot name and renamed into
// place, so a reader sees a whole file or none; a file that arrives in parts
// fails its size or checksum and is read again later. The sync engine's
// conflict copies ("x.sync-conflict-....kcs", "x (conflicted copy).kcs") are
// read like any other file: the header, not the name, says whose and which.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

QString SyncLogRoot(const QString &folder);

struct SyncLogFile
{
    QString path;
    QString computer;
    QString name;
    qint64 seq = 0;
    qint64 hlc = 0;
    QJsonObject seen;
    QString written;
    QByteArray changeset;
};

struct SyncState
{
    QString computer;
    QString name;
    int slot = 0;
    qint64 lastSeq = 0;
    QString written;
    QHash<QString, qint64> applied; // computer -> highest seq applied
    QStringList retired;            // ids this computer wrote under before (a backup put back)
};

struct SyncScan
{
    QList<SyncLogFile> files; // whole files, one per (computer, seq)
    QStringList unreadable;   // paths of files not whole (yet)
    QList<SyncState> states;  // every computer's state files, copies merged
};

// Writes a file atomically (temp name, fsync, rename). A file of that name
// with other contents is never replaced: false.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes);

QByteArray EncodeLogFile(const SyncLogFile &file);
// The file's contents when they are whole, else nothing.
std::optional<SyncLogFile> DecodeLogFile(const QByteArray &bytes);
QString LogFileName(qint64 seq);
QByteArray EncodeState(const SyncState &state);

// Reads the folder. Log files whose name says a sequence number at or below
// `applied[computer]` are passed over unread.
SyncScan ScanSyncFolder(const QString &folder, const QHash<QString, qint64> &applied);
