/*
 * Writes and reads each computer's files in the sync folder: log files (one compact JSON header
 * line, a newline, then the changeset bytes) and state files saying how far that computer has read
 * the others. WriteFileAtomically puts either on disk through a dot-named temp file, fsync and
 * rename. It never replaces a file of the same name that holds other bytes, except a path ending
 * in state.json. ScanSyncFolder walks every computer directory under the root and skips temp files
 * and logs numbered at or below the caller's applied map. It decodes the rest, keeps one file per
 * (computer, seq) and merges copies of a state file. Both decoders return nothing for bytes that
 * fail their format, size or checksum checks, so a half-arrived file is simply read again on a
 * later scan.
 */
#include "sync/logic/SyncFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <optional>

using namespace Qt::StringLiterals;

QString SyncLogRoot(const QString &folder)
{
    return folder + u"/Kestrova-sync"_s;
}

QString LogFileName(qint64 seq)
{
    // Zero-padded to 12 digits so name order is number order: seq 42 gives "000000000042.kcs",
    // which the leadingSeq pattern in ScanSyncFolder reads back.
    return u"%1.kcs"_s.arg(seq, 12, 10, QLatin1Char('0'));
}

namespace {

bool SyncFd(const QString &path, int flags)
{
    // Opened only to fsync it. WriteFileAtomically passes the directory so the rename itself
    // reaches disk; false when open or fsync fails.
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QFile existing(path);
    // Identical bytes already in place count as written, so writing the same file again returns
    // true without touching it. If the file cannot be opened, the state.json test below still
    // decides.
    if (existing.exists()) {
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return true;
        if (!path.endsWith(u"state.json"_s))
            return false;
    }
    // The leading dot and the .tmp suffix make ScanSyncFolder skip this file while it is partial.
    const QString temp = info.absolutePath() + u"/."_s + info.fileName() + u".tmp"_s;
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        out.remove();
        return false;
    }
    ::fsync(out.handle());
    out.close();
    // POSIX rename swaps the name in one step, so a reader opens either the old whole file or the
    // new one. On failure the temp file is removed.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    SyncFd(info.absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

QByteArray EncodeLogFile(const SyncLogFile &file)
{
    // The clock is stored as text and read back with toLongLong. Size and sha256 cover only the
    // changeset bytes after the newline.
    QJsonObject header{
        {u"format"_s, 1},
        {u"computer"_s, file.computer},
        {u"name"_s, file.name},
        {u"seq"_s, file.seq},
        {u"hlc"_s, QString::number(file.hlc)},
        {u"seen"_s, file.seen},
        {u"written"_s, file.written},
        {u"size"_s, static_cast<qint64>(file.changeset.size())},
        {u"sha256"_s,
         QString::fromLatin1(
             QCryptographicHash::hash(file.changeset, QCryptographicHash::Sha256).toHex())},
    };
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n' + file.changeset;
}

std::optional<SyncLogFile> DecodeLogFile(const QByteArray &bytes)
{
    // Compact JSON holds no newline, so the first one ends the header. -1 (none) and 0 (empty
    // header) are both rejected.
    const qsizetype end = bytes.indexOf('\n');
    if (end <= 0)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.left(end), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject h = doc.object();
    if (h.value(u"format"_s).toInt() != 1)
        return std::nullopt;
    SyncLogFile file;
    file.changeset = bytes.mid(end + 1);
    // toInteger(-1) makes a missing size fail, since a changeset size is never negative. A file
    // cut short or altered in transit fails here.
    if (file.changeset.size() != h.value(u"size"_s).toInteger(-1) ||
        QString::fromLatin1(
            QCryptographicHash::hash(file.changeset, QCryptographicHash::Sha256).toHex()) !=
            h.value(u"sha256"_s).toString())
        return std::nullopt;
    file.computer = h.value(u"computer"_s).toString();
    file.name = h.value(u"name"_s).toString();
    file.seq = h.value(u"seq"_s).toInteger();
    file.hlc = h.value(u"hlc"_s).toString().toLongLong();
    file.seen = h.value(u"seen"_s).toObject();
    file.written = h.value(u"written"_s).toString();
    // Checked after the checksum: a whole file still needs a writer id and a seq of at least 1.
    if (file.computer.isEmpty() || file.seq <= 0)
        return std::nullopt;
    return file;
}

QByteArray EncodeState(const SyncState &state)
{
    QJsonObject applied;
    for (auto it = state.applied.cbegin(); it != state.applied.cend(); ++it)
        applied.insert(it.key(), it.value());
    const QJsonObject o{
        {u"format"_s, 1},        {u"computer"_s, state.computer}, {u"name"_s, state.name},
        {u"slot"_s, state.slot}, {u"lastSeq"_s, state.lastSeq},   {u"written"_s, state.written},
        {u"applied"_s, applied}};
    QJsonObject out = o;
    // Left out when empty, so a state with no retired ids encodes as before.
    if (!state.retired.isEmpty()) // read as nothing by a reader that predates it
        out.insert(u"retired"_s, QJsonArray::fromStringList(state.retired));
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

namespace {

std::optional<SyncState> DecodeState(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonObject o = doc.object();
    // Bytes that do not parse give a null document whose object() is empty, so the format check
    // rejects them too.
    if (!doc.isObject() || o.value(u"format"_s).toInt() != 1 ||
        o.value(u"computer"_s).toString().isEmpty())
        return std::nullopt;
    SyncState s;
    s.computer = o.value(u"computer"_s).toString();
    s.name = o.value(u"name"_s).toString();
    s.slot = o.value(u"slot"_s).toInt();
    s.lastSeq = o.value(u"lastSeq"_s).toInteger();
    s.written = o.value(u"written"_s).toString();
    const QJsonObject applied = o.value(u"applied"_s).toObject();
    for (auto it = applied.begin(); it != applied.end(); ++it)
        s.applied.insert(it.key(), it.value().toInteger());
    for (const QJsonValue &id : o.value(u"retired"_s).toArray())
        s.retired.append(id.toString());
    return s;
}

} // namespace

SyncScan ScanSyncFolder(const QString &folder, const QHash<QString, qint64> &applied)
{
    SyncScan scan;
    // Only names beginning with 12 digits can be passed over by number. Other names are always
    // opened and sorted out by their header.
    static const QRegularExpression leadingSeq(u"^(\\d{12})"_s);
    QHash<QString, qsizetype> byKey; // computer/seq -> index in files
    QHash<QString, qsizetype> stateOf;
    const QDir root(SyncLogRoot(folder));
    // The directory name serves as the computer id for the skip test only; the decoded header
    // names the writer for everything else.
    const QStringList dirs = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &dir : dirs) {
        const QDir d(root.filePath(dir));
        const QStringList names = d.entryList(QDir::Files, QDir::Name);
        for (const QString &name : names) {
            if (name.startsWith(u'.') || name.endsWith(u".tmp"_s))
                continue; // being written, by us or by the sync engine
            const QString path = d.filePath(name);
            if (name.startsWith(u"state"_s) && name.endsWith(u".json"_s)) {
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                const auto state = DecodeState(f.readAll());
                if (!state) {
                    scan.unreadable.append(path);
                    continue;
                }
                // A conflict copy of a state file: what either says was read,
                // was read.
                if (auto at = stateOf.constFind(state->computer); at != stateOf.constEnd()) {
                    SyncState &kept = scan.states[*at];
                    for (auto it = state->applied.cbegin(); it != state->applied.cend(); ++it)
                        kept.applied[it.key()] = std::max(kept.applied.value(it.key()), it.value());
                    kept.lastSeq = std::max(kept.lastSeq, state->lastSeq);
                    for (const QString &id : state->retired) {
                        if (!kept.retired.contains(id))
                            kept.retired.append(id);
                    }
                    if (state->written > kept.written) {
                        kept.written = state->written;
                        kept.name = state->name;
                    }
                } else {
                    stateOf.insert(state->computer, scan.states.size());
                    scan.states.append(*state);
                }
                continue;
            }
            if (!name.endsWith(u".kcs"_s))
                continue;
            const auto m = leadingSeq.match(name);
            // With applied[dir]=7, "000000000007.kcs" is skipped unread and "000000000008.kcs" is
            // read. A file that fails to open or decode is listed in unreadable on every scan
            // until it reads whole.
            if (m.hasMatch() && applied.contains(dir) && m.captured(1).toLongLong() <= applied[dir])
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                scan.unreadable.append(path);
                continue;
            }
            auto file = DecodeLogFile(f.readAll());
            if (!file) {
                scan.unreadable.append(path);
                continue;
            }
            file->path = path;
            const QString key = file->computer + u'/' + QString::number(file->seq);
            // The first file decoded for a (computer, seq) is kept; any later one, whatever its
            // name, is dropped.
            if (byKey.contains(key))
                continue; // a copy of a file already found
            byKey.insert(key, scan.files.size());
            scan.files.append(*file);
        }
    }
    return scan;
}
