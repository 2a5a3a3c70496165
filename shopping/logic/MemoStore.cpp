#include "shopping/logic/MemoStore.h"

#include "platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextCodec>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace cartwyn {

namespace {

QTextCodec *Gb18030()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GB18030");
    return codec;
}

// Temporary files of a save: hidden, with a name no note can have (a note
// ends in ".txt") and of a fixed length, so a title as long as the file
// system allows still has room for its temporary file.
const QLatin1String kTempPrefix(".cartwyn-memo-");
const QLatin1String kTempSuffix(".tmp");

std::filesystem::path FsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool IsAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (uchar(c) & 0x80) == 0; });
}

} // namespace

QString NotesFolderIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/memo/");
}

QString NotesFolder()
{
    return NotesFolderIn(DataFolder());
}

QString MemoTitleFor(const QDateTime &localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    return QStringLiteral("备忘%1%2%3%4%5%6%7")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.msec(), 2, 10, QLatin1Char('0'));
}

QList<MemoEntry> ListMemos(const QString &folder)
{
    QList<MemoEntry> memos;
    const QDir dir(folder);
    if (!dir.exists())
        return memos;
    // Hidden names too: a title may start with a dot and must be found again.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo &fi : files) {
        const QString name = fi.fileName();
        // The pattern is case-insensitive on some systems; the extension is not.
        if (!name.endsWith(QLatin1String(".txt")))
            continue;
        memos.append({name.chopped(4), QDir(folder).filePath(name)});
    }
    std::sort(memos.begin(), memos.end(), [](const MemoEntry &a, const MemoEntry &b) {
        return a.title + QLatin1String(".txt") < b.title + QLatin1String(".txt");
    });
    return memos;
}

bool SameMemoTitle(const QString &a, const QString &b)
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

QString MemoTitleProblem(const QString &title)
{
    if (title == QLatin1String(".") || title == QLatin1String(".."))
        return QStringLiteral("备忘标题不能是“.”或“..”！");
    for (const QChar c : title) {
        if (c == u'/' || c == u'\\')
            return QStringLiteral("备忘标题不能包含“/”或“\\”！");
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("备忘标题不能包含控制字符！");
    }
    // The whole file name must fit the file system's limit.
    if (QFile::encodeName(title + QLatin1String(".txt")).size() > 255)
        return QStringLiteral("备忘标题太长！");
    return {};
}

QByteArray EncodeMemo(const QString &text)
{
    QString crlf = text;
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    crlf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return Gb18030()->fromUnicode(crlf);
}

namespace {

// Whether the bytes are GB18030 exactly as this page writes it: nothing
// invalid or cut short, and the text encodes back to the same bytes.
bool ReadsBackAsGb18030(const QByteArray &bytes, QString *text)
{
    QTextCodec::ConverterState state;
    *text = Gb18030()->toUnicode(bytes.constData(), int(bytes.size()), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 &&
           Gb18030()->fromUnicode(*text) == bytes;
}

} // namespace

QString DecodeMemo(const QByteArray &bytes, MemoEncoding *encoding)
{
    // Every note this page writes reads back as exactly its own bytes in
    // GB18030, and many GB18030 texts are valid UTF-8 as well (about one
    // Chinese character in eleven encodes as a valid UTF-8 sequence), so
    // GB18030 is tried first and counts only when decoding loses nothing and
    // the text gives back exactly the bytes it came from. Only a file that
    // fails that is tried as UTF-8 (a copied-in file); what is neither is
    // shown as well as GB18030 goes.
    MemoEncoding found = MemoEncoding::Gb18030;
    QString text;
    if (IsAscii(bytes)) {
        text = QString::fromLatin1(bytes);
    } else if (!ReadsBackAsGb18030(bytes, &text)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8.decode(bytes);
        if (!utf8.hasError()) {
            found = MemoEncoding::Utf8;
            text = asUtf8;
        } else {
            found = MemoEncoding::Unknown;
        }
    }
    if (encoding)
        *encoding = found;
    // Files written by the old page break lines with CR CR LF; every form
    // counts as one break.
    text.replace(QLatin1String("\r\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Each line read is followed by one break, the last one included.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text.append(QLatin1Char('\n'));
    return text;
}

QString ReadMemo(const QString &path, MemoEncoding *encoding)
{
    if (encoding)
        *encoding = MemoEncoding::Gb18030;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return DecodeMemo(file.readAll(), encoding);
}

bool WriteMemo(const QString &path, const QString &text, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    QFile temp;
    for (int attempt = 0;; ++attempt) {
        temp.setFileName(folder + u'/' + kTempPrefix +
                         QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                  QLatin1Char('0')) +
                         kTempSuffix);
        if (temp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!temp.exists() || attempt == 20) {
            if (error)
                *error = temp.errorString();
            return false;
        }
    }
    const QByteArray bytes = EncodeMemo(text);
    bool ok = temp.write(bytes) == bytes.size() && temp.flush() && ::fsync(temp.handle()) == 0;
    QString problem = temp.errorString();
    temp.close();
    // A note keeps its permissions across saves.
    if (ok && QFile::exists(path))
        temp.setPermissions(QFile::permissions(path));
    std::error_code ec;
    if (ok) {
        // Replaces the old note in one step: a crash leaves either the old
        // text or the new one.
        std::filesystem::rename(FsPath(temp.fileName()), FsPath(path), ec);
        ok = !ec;
        if (ec)
            problem = QString::fromLocal8Bit(ec.message());
    }
    if (!ok) {
        temp.remove();
        if (error)
            *error = problem;
    }
    return ok;
}

bool CreateMemoFile(const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ReadWrite creates a missing file and never empties an existing one.
    if (file.open(QIODevice::ReadWrite))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool CreateNewMemoFile(const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool IsMemoTempName(const QString &fileName)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(kTempPrefix) + QStringLiteral("[0-9a-f]{8}") +
        QRegularExpression::escape(kTempSuffix)));
    return pattern.match(fileName).hasMatch();
}

int RemoveStaleMemoTemps(const QString &folder)
{
    const QDir dir(folder);
    int removed = 0;
    const QFileInfoList files =
        dir.entryInfoList({kTempPrefix + u'*' + kTempSuffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &fi : files) {
        if (!fi.isSymLink() && IsMemoTempName(fi.fileName()) && QFile::remove(fi.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace cartwyn
