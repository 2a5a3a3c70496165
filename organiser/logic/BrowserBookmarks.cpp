#include "organiser/logic/BrowserBookmarks.h"

#include "data/logic/CppSQLite3.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A Bookmarks file of a few thousand bookmarks is well under a megabyte;
// anything far larger is not one.
constexpr qint64 kMaxBookmarksBytes = 64 * 1024 * 1024;
// The bookmark database is only read; a reader never waits for a writer.
constexpr int kReadBusyMs = 200;

QString Label(const QString &browser, const QString &profile)
{
    return browser + u"（"_s + profile + u"）"_s;
}

// "Profile 2" before "Profile 10": runs of digits compare as numbers, the
// rest as text (the collator's numeric mode needs a locale it may not have).
bool NaturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QStringView na = QStringView(a).mid(i, ei - i), nb = QStringView(b).mid(j, ej - j);
            while (na.size() > 1 && na.front() == u'0')
                na = na.mid(1);
            while (nb.size() > 1 && nb.front() == u'0')
                nb = nb.mid(1);
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

bool IsRegularFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// The [section] key=value pairs of an INI file, sections in file order.
QList<QPair<QString, QHash<QString, QString>>> ReadIni(const QString &path)
{
    QList<QPair<QString, QHash<QString, QString>>> sections;
    QFile f(path);
    if (!IsRegularFile(path) || f.size() > 1024 * 1024 || !f.open(QIODevice::ReadOnly))
        return sections;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append({line.mid(1, line.size() - 2), {}});
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0 && !sections.isEmpty()) {
            sections.last().second.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }
    return sections;
}

struct PlaceRow
{
    qint64 id = 0;
    int type = 0;
    qint64 parent = 0;
    int position = 0;
    QString title;
    QString url;
    QString guid;
};

// moz_bookmarks types.
constexpr int kTypeBookmark = 1;
// Firefox's own trees are a handful of folders deep; a thousand levels is
// no real bookmark tree.
constexpr qsizetype kMaxFolderDepth = 1000;

QList<PlaceRow> QueryPlaces(CppSQLite3DB &db)
{
    QList<PlaceRow> rows;
    CppSQLite3Query q =
        db.Query(u"select b.id, b.type, b.parent, b.position, b.title, p.url, b.guid "
                 "from moz_bookmarks b left join moz_places p on p.id = b.fk"_s);
    for (; !q.AtEnd(); q.Next()) {
        PlaceRow row;
        row.id = q.ColumnText(0).toLongLong();
        row.type = q.ColumnInt(1);
        row.parent = q.ColumnText(2).toLongLong();
        row.position = q.ColumnInt(3);
        row.title = q.ColumnText(4);
        row.url = q.ColumnText(5);
        row.guid = q.ColumnText(6);
        rows.append(row);
    }
    return rows;
}

QList<ShortcutEntry> PlacesTree(const QList<PlaceRow> &rows, const QString &source, bool *cutShort)
{
    QHash<qint64, QList<const PlaceRow *>> children;
    const PlaceRow *root = nullptr;
    for (const PlaceRow &row : rows) {
        if (row.guid == u"root________"_s || (!root && row.parent == 0))
            root = &row;
        children[row.parent].append(&row);
    }
    for (auto &list : children)
        std::stable_sort(list.begin(), list.end(), [](const PlaceRow *a, const PlaceRow *b) {
            return a->position != b->position ? a->position < b->position : a->id < b->id;
        });
    QList<ShortcutEntry> found;
    if (!root)
        return found;
    // Depth first, in each folder's order, on a stack of our own: a damaged
    // or hostile file may nest folders far deeper than any call stack, or
    // link them in a circle. A folder is entered once; folders deeper than
    // any real tree are left out, and what lies above them is listed. The
    // tags folder holds one untitled copy of every tagged bookmark: not
    // bookmarks of their own.
    struct Frame
    {
        QList<const PlaceRow *> rows;
        qsizetype next = 0;
    };
    QSet<qint64> seen{root->id};
    QList<Frame> stack{{children.value(root->id)}};
    while (!stack.isEmpty()) {
        Frame &frame = stack.last();
        if (frame.next >= frame.rows.size()) {
            stack.removeLast();
            continue;
        }
        const PlaceRow *row = frame.rows.at(frame.next++);
        if (row->guid == u"tags________"_s)
            continue;
        if (row->type == kTypeBookmark) {
            if (!row->url.isEmpty() && !row->url.startsWith(u"place:"_s, Qt::CaseInsensitive))
                found.append({row->title, row->url, source});
        } else if (!seen.contains(row->id)) {
            seen.insert(row->id);
            if (stack.size() >= kMaxFolderDepth) {
                if (cutShort)
                    *cutShort = true;
                continue;
            }
            // `frame` is not used after this: the append may move it.
            stack.append({children.value(row->id)});
        }
    }
    return found;
}

void ChromiumNode(const QJsonObject &node, const QString &source, QList<ShortcutEntry> &found)
{
    const QString type = node.value(u"type"_s).toString();
    if (type == u"url"_s) {
        const QString url = node.value(u"url"_s).toString();
        if (!url.isEmpty())
            found.append({node.value(u"name"_s).toString(), url, source});
        return;
    }
    for (const QJsonValue child : node.value(u"children"_s).toArray())
        if (child.isObject())
            ChromiumNode(child.toObject(), source, found);
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The tree's bookmarks; *error says when folders were too deep to list.
QList<ShortcutEntry> ReadTree(const QList<PlaceRow> &rows, const QString &source, QString *error)
{
    bool cutShort = false;
    QList<ShortcutEntry> found = PlacesTree(rows, source, &cutShort);
    if (cutShort)
        SetError(error, u"folders nested too deep; the bookmarks above them are listed"_s);
    return found;
}

QString ConfigHome()
{
    QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + u"/.config"_s;
}

} // namespace

QList<BookmarkSource> FirefoxSources(const QString &firefoxFolder)
{
    QList<BookmarkSource> sources;
    if (firefoxFolder.isEmpty() || !QFileInfo(firefoxFolder).isDir())
        return sources;
    const QDir base(firefoxFolder);
    QSet<QString> listed;
    const auto add = [&](const QString &profileFolder, const QString &name) {
        const QString places = QDir(profileFolder).filePath(u"places.sqlite"_s);
        const QString canonical = QFileInfo(places).canonicalFilePath();
        if (!IsRegularFile(places) || canonical.isEmpty() || listed.contains(canonical))
            return;
        listed.insert(canonical);
        sources.append({BookmarkSource::Kind::Firefox, Label(u"Firefox"_s, name), places});
    };
    for (const auto &[section, keys] : ReadIni(base.filePath(u"profiles.ini"_s))) {
        if (!section.startsWith(u"Profile"_s) || !keys.contains(u"Path"_s))
            continue;
        const QString path = keys.value(u"Path"_s);
        const bool relative = keys.value(u"IsRelative"_s, u"1"_s) != u"0"_s;
        const QString folder = relative ? base.filePath(path) : path;
        const QString name = keys.value(u"Name"_s);
        add(folder, name.isEmpty() ? QFileInfo(folder).fileName() : name);
    }
    QStringList others = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    std::sort(others.begin(), others.end(), NaturalLess);
    for (const QString &sub : others)
        add(base.filePath(sub), sub);
    return sources;
}

QList<BookmarkSource> ChromiumSources(const QString &configFolder, const QString &browserName)
{
    QList<BookmarkSource> sources;
    if (configFolder.isEmpty() || !QFileInfo(configFolder).isDir())
        return sources;
    const QDir base(configFolder);
    QStringList profiles = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    std::sort(profiles.begin(), profiles.end(), [](const QString &a, const QString &b) {
        if ((a == u"Default"_s) != (b == u"Default"_s))
            return a == u"Default"_s;
        return NaturalLess(a, b);
    });
    for (const QString &profile : profiles) {
        const QString file = base.filePath(profile + u"/Bookmarks"_s);
        if (IsRegularFile(file))
            sources.append({BookmarkSource::Kind::Chromium, Label(browserName, profile), file});
    }
    return sources;
}

QList<BookmarkSource> FindBrowserBookmarks()
{
    const QString home = QDir::homePath();
    const QString config = ConfigHome();
    QList<BookmarkSource> all;
    for (const QString &folder :
         QStringList{home + u"/.mozilla/firefox"_s, config + u"/mozilla/firefox"_s,
                     home + u"/snap/firefox/common/.mozilla/firefox"_s,
                     home + u"/.var/app/org.mozilla.firefox/.mozilla/firefox"_s})
        all += FirefoxSources(folder);
    const QList<QPair<QString, QString>> chromium = {
        {config + u"/chromium"_s, u"Chromium"_s},
        {home + u"/snap/chromium/common/chromium"_s, u"Chromium"_s},
        {home + u"/.var/app/org.chromium.Chromium/config/chromium"_s, u"Chromium"_s},
        {config + u"/google-chrome"_s, u"Google Chrome"_s},
        {home + u"/.var/app/com.google.Chrome/config/google-chrome"_s, u"Google Chrome"_s}};
    for (const auto &[folder, name] : chromium)
        all += ChromiumSources(folder, name);
    // The same profile reached twice (a linked folder) is read once.
    QList<BookmarkSource> unique;
    QSet<QString> files;
    for (const BookmarkSource &s : all) {
        const QString canonical = QFileInfo(s.file).canonicalFilePath();
        if (!files.contains(canonical)) {
            files.insert(canonical);
            unique.append(s);
        }
    }
    return unique;
}

QList<ShortcutEntry> ReadFirefoxBookmarks(const QString &placesPath, const QString &source,
                                          QString *error)
{
    if (!IsRegularFile(placesPath)) {
        SetError(error, u"not a readable file"_s);
        return {};
    }
    // A copy of the database with its WAL (bookmarks committed but not yet
    // folded into the file) and a journal left by a crash, opened like any
    // other file: Firefox keeps the original locked while it runs.
    QTemporaryDir copy;
    bool copied = copy.isValid();
    const QString target = copy.filePath(u"places.sqlite"_s);
    for (const QString &suffix : {QString(), u"-wal"_s, u"-journal"_s}) {
        if (!copied)
            break;
        const QString from = placesPath + suffix;
        if (suffix.isEmpty() || IsRegularFile(from))
            copied = QFile::copy(from, target + suffix);
    }
    QString firstError;
    if (copied) {
        try {
            CppSQLite3DB db(kReadBusyMs);
            db.Open(target);
            const QList<PlaceRow> rows = QueryPlaces(db);
            db.Close();
            return ReadTree(rows, source, error);
        } catch (const CppSQLite3Exception &e) {
            firstError = e.Message();
        }
    }
    // No room for a copy, or the copy was caught half-written: the file
    // itself, as it is on disk, without taking any lock.
    try {
        CppSQLite3DB db(kReadBusyMs);
        db.OpenReadOnly(placesPath);
        const QList<PlaceRow> rows = QueryPlaces(db);
        db.Close();
        return ReadTree(rows, source, error);
    } catch (const CppSQLite3Exception &e) {
        SetError(error, firstError.isEmpty() ? e.Message() : firstError);
    }
    return {};
}

QList<ShortcutEntry> ReadChromiumBookmarks(const QString &bookmarksPath, const QString &source,
                                           QString *error)
{
    QFile f(bookmarksPath);
    if (!IsRegularFile(bookmarksPath) || f.size() > kMaxBookmarksBytes ||
        !f.open(QIODevice::ReadOnly)) {
        SetError(error, u"not a readable file"_s);
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        SetError(error, parse.errorString());
        return {};
    }
    const QJsonValue roots = doc.object().value(u"roots"_s);
    if (!roots.isObject()) {
        SetError(error, u"no bookmark roots"_s);
        return {};
    }
    QList<ShortcutEntry> found;
    for (const QString &root : {u"bookmark_bar"_s, u"other"_s, u"synced"_s}) {
        const QJsonValue node = roots.toObject().value(root);
        if (node.isObject())
            ChromiumNode(node.toObject(), source, found);
    }
    return found;
}

QList<ShortcutEntry> ReadBookmarks(const BookmarkSource &source, QString *error)
{
    return source.kind == BookmarkSource::Kind::Firefox
               ? ReadFirefoxBookmarks(source.file, source.label, error)
               : ReadChromiumBookmarks(source.file, source.label, error);
}
