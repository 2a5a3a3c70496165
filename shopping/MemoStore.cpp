#include "MemoStore.h"

#include "AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

#include <algorithm>

namespace cartwyn {

namespace {

QTextCodec *Gb18030()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GB18030");
    return codec;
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

QString DecodeMemo(const QByteArray &bytes)
{
    QString text = Gb18030()->toUnicode(bytes);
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

QString ReadMemo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return DecodeMemo(file.readAll());
}

bool WriteMemo(const QString &path, const QString &text, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray bytes = EncodeMemo(text);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool CreateMemoFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ReadWrite creates a missing file and never empties an existing one.
    return file.open(QIODevice::ReadWrite);
}

} // namespace cartwyn
