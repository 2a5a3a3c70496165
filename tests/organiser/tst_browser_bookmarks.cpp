// The bookmarks of the user's browsers, read from small profiles made here:
// a Firefox places.sqlite with the tables and columns Firefox has (read while
// another connection holds it in the middle of a write, with bookmarks still
// only in its WAL), Chromium and Chrome Bookmarks files (nested folders, the
// three roots, malformed content), and the profile folders found through
// $HOME and $XDG_CONFIG_HOME.
#include "common/TestFiles.h"
#include "data/logic/CppSQLite3.h"
#include "organiser/logic/BrowserBookmarks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testfiles::WriteFile;

namespace {

void Pragma(CppSQLite3DB &db, const QString &sql)
{
    CppSQLite3Query q = db.Query(sql); // pragmas answer with a row
}

// The two tables the import reads, as Firefox declares them.
void CreatePlaces(CppSQLite3DB &db)
{
    db.ExecuteChecked(
        u"CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, "
        "rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, "
        "typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, "
        "last_visit_date INTEGER , guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, "
        "url_hash INTEGER DEFAULT 0 NOT NULL , description TEXT, preview_image_url TEXT, "
        "site_name TEXT, origin_id INTEGER REFERENCES moz_origins(id), "
        "recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, "
        "recalc_alt_frecency INTEGER NOT NULL DEFAULT 0)"_s);
    db.ExecuteChecked(
        u"CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, "
        "fk INTEGER DEFAULT NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, "
        "keyword_id INTEGER, folder_type TEXT, dateAdded INTEGER, lastModified INTEGER, "
        "guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0, "
        "syncChangeCounter INTEGER NOT NULL DEFAULT 1)"_s);
}

void AddPlace(CppSQLite3DB &db, int id, const QString &url, const QString &title)
{
    db.ExecuteChecked(u"insert into moz_places(id,url,title,guid) values(?,?,?,?)"_s,
                      {QString::number(id), url, title, u"p%1"_s.arg(id)});
}

// type 1 bookmark, 2 folder, 3 separator; fk 0 for none.
void AddBookmark(CppSQLite3DB &db, int id, int type, int fk, int parent, int position,
                 const QString &title, const QString &guid = QString())
{
    db.ExecuteChecked(u"insert into moz_bookmarks(id,type,fk,parent,position,title,guid) "
                      "values(?,?,nullif(?,'0'),?,?,?,?)"_s,
                      {QString::number(id), QString::number(type), QString::number(fk),
                       QString::number(parent), QString::number(position), title,
                       guid.isEmpty() ? u"b%1"_s.arg(id) : guid});
}

// Firefox's roots, then a small tree: the toolbar's entries are inserted in
// the reverse of their positions, a tagged bookmark has its copy under the
// tags folder, and a separator and a place: query sit among them.
void FillPlaces(CppSQLite3DB &db)
{
    AddBookmark(db, 1, 2, 0, 0, 0, QString(), u"root________"_s);
    AddBookmark(db, 2, 2, 0, 1, 0, u"menu"_s, u"menu________"_s);
    AddBookmark(db, 3, 2, 0, 1, 1, u"toolbar"_s, u"toolbar_____"_s);
    AddBookmark(db, 4, 2, 0, 1, 2, u"tags"_s, u"tags________"_s);
    AddBookmark(db, 5, 2, 0, 1, 3, u"unfiled"_s, u"unfiled_____"_s);
    AddBookmark(db, 6, 2, 0, 1, 4, u"mobile"_s, u"mobile______"_s);
    AddPlace(db, 1, u"https://www.qt.io/"_s, u"page title, not the bookmark's"_s);
    AddPlace(db, 2, u"http://x/?a='1'&b=\"2\""_s, QString());
    AddPlace(db, 3, u"http://深圳.cn/路径"_s, QString());
    AddPlace(db, 4, u"place:sort=8&maxResults=10"_s, QString());
    AddPlace(db, 5, u"https://mobile.example/"_s, QString());
    AddBookmark(db, 10, 1, 2, 3, 2, u"it's \"q\""_s);
    AddBookmark(db, 11, 3, 0, 3, 1, QString());
    AddBookmark(db, 12, 1, 1, 3, 0, u"Qt 官网"_s);
    AddBookmark(db, 13, 2, 0, 3, 3, u"folder"_s);
    AddBookmark(db, 14, 1, 3, 13, 0, u"深"_s);
    AddBookmark(db, 15, 1, 4, 2, 0, u"Most visited"_s);
    AddBookmark(db, 16, 2, 0, 4, 0, u"a tag"_s);
    AddBookmark(db, 17, 1, 1, 16, 0, QString());
    AddBookmark(db, 18, 1, 5, 6, 0, u"phone"_s);
}

const QList<ShortcutEntry> &ExpectedPlaces()
{
    static const QList<ShortcutEntry> entries = {
        {u"Qt 官网"_s, u"https://www.qt.io/"_s, u"src"_s},
        {u"it's \"q\""_s, u"http://x/?a='1'&b=\"2\""_s, u"src"_s},
        {u"深"_s, u"http://深圳.cn/路径"_s, u"src"_s},
        {u"phone"_s, u"https://mobile.example/"_s, u"src"_s}};
    return entries;
}

// Written as plain literals: moc loses its way in a raw string with braces.
const QByteArray kChromeBookmarks =
    "{\n"
    " \"checksum\": \"0\", \"version\": 1,\n"
    " \"roots\": {\n"
    "  \"bookmark_bar\": {\"type\": \"folder\", \"name\": \"Bookmarks bar\", \"children\": [\n"
    "    {\"type\": \"url\", \"name\": \"Qt\", \"url\": \"https://www.qt.io/\"},\n"
    "    {\"type\": \"folder\", \"name\": \"dev\", \"children\": [\n"
    "      {\"type\": \"url\", \"name\": \"'q' \\\"r\\\"\", \"url\": "
    "\"http://x/?a='1'&b=\\\"2\\\"\"},\n"
    "      {\"type\": \"folder\", \"name\": \"deeper\", \"children\": [\n"
    "        {\"type\": \"url\", \"name\": \"深\", \"url\": \"http://深圳.cn/路径\"}]},\n"
    "      {\"type\": \"url\", \"name\": \"\", \"url\": \"http://untitled/\"}]}]},\n"
    "  \"other\": {\"type\": \"folder\", \"children\": [{\"type\": \"url\", \"name\": \"O\", "
    "\"url\": \"http://o/\"}]},\n"
    "  \"synced\": {\"type\": \"folder\", \"children\": [{\"type\": \"url\", \"name\": \"M\", "
    "\"url\": \"http://m/\"}]}\n"
    " }}";

} // namespace

class TestBrowserBookmarks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firefoxTree();
    void firefoxInUseByAnotherConnection();
    void firefoxDamagedFile();
    void firefoxFoldersNestedDeep();
    void firefoxParentLinksInACircle();
    void chromiumTree();
    void chromiumMalformed_data();
    void chromiumMalformed();
    void profilesOfEveryBrowser();

private:
    QTemporaryDir m_dir;
};

void TestBrowserBookmarks::firefoxTree()
{
    const QString path = m_dir.filePath(u"tree/places.sqlite"_s);
    QVERIFY(QDir().mkpath(m_dir.filePath(u"tree"_s)));
    {
        CppSQLite3DB db;
        db.Open(path);
        CreatePlaces(db);
        FillPlaces(db);
    }
    QString error;
    QCOMPARE(ReadFirefoxBookmarks(path, u"src"_s, &error), ExpectedPlaces());
    QVERIFY(error.isEmpty());
    // Nothing is left beside the file by the reading.
    QCOMPARE(QDir(m_dir.filePath(u"tree"_s)).entryList(QDir::Files),
             QStringList{u"places.sqlite"_s});
}

void TestBrowserBookmarks::firefoxInUseByAnotherConnection()
{
    // As a running Firefox holds it: WAL, exclusive locking, bookmarks
    // committed to the WAL only, and a write transaction open.
    const QString path = m_dir.filePath(u"busy/places.sqlite"_s);
    QVERIFY(QDir().mkpath(m_dir.filePath(u"busy"_s)));
    CppSQLite3DB firefox(0);
    firefox.Open(path);
    Pragma(firefox, u"PRAGMA journal_mode=WAL"_s);
    Pragma(firefox, u"PRAGMA locking_mode=EXCLUSIVE"_s);
    Pragma(firefox, u"PRAGMA wal_autocheckpoint=0"_s);
    CreatePlaces(firefox);
    FillPlaces(firefox);
    QVERIFY(QFileInfo(path + u"-wal"_s).size() > 0);
    firefox.ExecuteChecked(u"BEGIN IMMEDIATE"_s);
    AddPlace(firefox, 9, u"http://uncommitted/"_s, QString());
    AddBookmark(firefox, 90, 1, 9, 3, 9, u"uncommitted"_s);

    // A plain reader of the file itself is shut out.
    {
        CppSQLite3DB plain(0);
        plain.Open(path);
        QVERIFY_THROWS_EXCEPTION(CppSQLite3Exception,
                                 plain.Query(u"select count(*) from moz_bookmarks"_s));
    }
    QString error;
    QCOMPARE(ReadFirefoxBookmarks(path, u"src"_s, &error), ExpectedPlaces());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The writer was never held up: its transaction still commits.
    firefox.ExecuteChecked(u"COMMIT"_s);
    QCOMPARE(ReadFirefoxBookmarks(path, u"src"_s).size(), ExpectedPlaces().size() + 1);
    firefox.Close();
}

void TestBrowserBookmarks::firefoxDamagedFile()
{
    const QString path = m_dir.filePath(u"damaged/places.sqlite"_s);
    QVERIFY(WriteFile(path, QByteArray("SQLite format 3") + QByteArray(4096, '\x7f')));
    QString error;
    QVERIFY(ReadFirefoxBookmarks(path, u"src"_s, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // A database without Firefox's tables.
    const QString other = m_dir.filePath(u"damaged/other.sqlite"_s);
    {
        CppSQLite3DB db;
        db.Open(other);
        db.ExecuteChecked(u"create table t(x)"_s);
    }
    error.clear();
    QVERIFY(ReadFirefoxBookmarks(other, u"src"_s, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    QVERIFY(ReadFirefoxBookmarks(m_dir.filePath(u"damaged/absent"_s), u"src"_s).isEmpty());
}

// A hostile profile: 40,000 folders each inside the one before. The import
// lists what lies above the depth it reads (here, the first levels'
// bookmarks) and says the rest was left out; it never runs out of stack.
void TestBrowserBookmarks::firefoxFoldersNestedDeep()
{
    const QString path = m_dir.filePath(u"deep/places.sqlite"_s);
    QVERIFY(QDir().mkpath(m_dir.filePath(u"deep"_s)));
    constexpr int kLevels = 40000;
    {
        CppSQLite3DB db;
        db.Open(path);
        CreatePlaces(db);
        SqlTransaction transaction(db);
        FillPlaces(db);
        AddPlace(db, 100, u"http://level1/"_s, QString());
        AddPlace(db, 101, u"http://level500/"_s, QString());
        AddPlace(db, 102, u"http://bottom/"_s, QString());
        // Folder 1000 + i sits inside 1000 + i - 1; the first in the toolbar.
        for (int i = 0; i < kLevels; ++i)
            AddBookmark(db, 1000 + i, 2, 0, i == 0 ? 3 : 1000 + i - 1, 9, u"f%1"_s.arg(i));
        AddBookmark(db, 100, 1, 100, 1000, 0, u"one"_s);
        AddBookmark(db, 101, 1, 101, 1000 + 499, 0, u"five hundred"_s);
        AddBookmark(db, 102, 1, 102, 1000 + kLevels - 1, 0, u"bottom"_s);
        transaction.Commit();
    }
    QString error;
    const QList<ShortcutEntry> read = ReadFirefoxBookmarks(path, u"src"_s, &error);
    QList<ShortcutEntry> expected = ExpectedPlaces();
    expected.insert(3, {u"one"_s, u"http://level1/"_s, u"src"_s});
    expected.insert(4, {u"five hundred"_s, u"http://level500/"_s, u"src"_s});
    QCOMPARE(read, expected);
    QVERIFY2(error.contains(u"deep"_s), qPrintable(error));
}

// Parent links that go round: the root filed under one of its own folders,
// a folder inside itself, and two folders inside each other that no path
// from the root reaches. Each folder is read once; the bookmarks reachable
// from the root are listed.
void TestBrowserBookmarks::firefoxParentLinksInACircle()
{
    const QString path = m_dir.filePath(u"circle/places.sqlite"_s);
    QVERIFY(QDir().mkpath(m_dir.filePath(u"circle"_s)));
    {
        CppSQLite3DB db;
        db.Open(path);
        CreatePlaces(db);
        FillPlaces(db);
        // The root itself filed in folder 13 of the toolbar.
        db.ExecuteChecked(u"update moz_bookmarks set parent=13 where id=1"_s);
        AddPlace(db, 100, u"http://self/"_s, QString());
        AddPlace(db, 101, u"http://lost/"_s, QString());
        AddBookmark(db, 30, 2, 0, 30, 0, u"inside itself"_s);
        AddBookmark(db, 31, 1, 100, 30, 0, u"self"_s);
        AddBookmark(db, 32, 2, 0, 5, 0, u"holds itself"_s);
        db.ExecuteChecked(u"update moz_bookmarks set parent=32 where id=32"_s);
        AddBookmark(db, 40, 2, 0, 41, 0, u"a"_s);
        AddBookmark(db, 41, 2, 0, 40, 0, u"b"_s);
        AddBookmark(db, 42, 1, 101, 41, 0, u"lost"_s);
        AddBookmark(db, 33, 1, 100, 32, 0, u"unreachable"_s);
    }
    QString error;
    QCOMPARE(ReadFirefoxBookmarks(path, u"src"_s, &error), ExpectedPlaces());
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Without a root row (no root guid, no row without a parent) nothing
    // can be placed: the list is empty, and nothing hangs.
    {
        CppSQLite3DB db;
        db.Open(path);
        db.ExecuteChecked(u"update moz_bookmarks set guid='gone' where id=1"_s);
    }
    QVERIFY(ReadFirefoxBookmarks(path, u"src"_s).isEmpty());
}

void TestBrowserBookmarks::chromiumTree()
{
    const QString path = m_dir.filePath(u"chrome/Bookmarks"_s);
    QVERIFY(WriteFile(path, kChromeBookmarks));
    QString error;
    const QList<ShortcutEntry> expected = {{u"Qt"_s, u"https://www.qt.io/"_s, u"c"_s},
                                           {u"'q' \"r\""_s, u"http://x/?a='1'&b=\"2\""_s, u"c"_s},
                                           {u"深"_s, u"http://深圳.cn/路径"_s, u"c"_s},
                                           {QString(), u"http://untitled/"_s, u"c"_s},
                                           {u"O"_s, u"http://o/"_s, u"c"_s},
                                           {u"M"_s, u"http://m/"_s, u"c"_s}};
    QCOMPARE(ReadChromiumBookmarks(path, u"c"_s, &error), expected);
    QVERIFY(error.isEmpty());
}

void TestBrowserBookmarks::chromiumMalformed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("cut short") << kChromeBookmarks.left(kChromeBookmarks.size() / 2);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    QTest::newRow("roots not an object") << QByteArray(R"({"roots": 5})");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
}

void TestBrowserBookmarks::chromiumMalformed()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(u"bad/Bookmarks"_s);
    QVERIFY(WriteFile(path, content));
    QString error;
    QVERIFY(ReadChromiumBookmarks(path, u"c"_s, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestBrowserBookmarks::profilesOfEveryBrowser()
{
    QTemporaryDir home;
    QTemporaryDir config; // $XDG_CONFIG_HOME away from ~/.config
    QVERIFY(home.isValid() && config.isValid());
    const testfiles::ScopedEnvironment env({"HOME", "XDG_CONFIG_HOME"});
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    // Firefox: a named relative profile, an absolute one elsewhere, one only
    // found by its folder, one named but without places.sqlite.
    const QString ff = home.filePath(u".mozilla/firefox"_s);
    const QString elsewhere = home.filePath(u"elsewhere/abs.profile"_s);
    QVERIFY(WriteFile(ff + u"/profiles.ini"_s,
                      "[Install4F96D1932A9F858E]\nDefault=x1.default-release\n\n"
                      "[Profile1]\nName=工作\nIsRelative=0\nPath=" +
                          elsewhere.toUtf8() +
                          "\n\n[Profile0]\nName=default-release\nIsRelative=1\n"
                          "Path=x1.default-release\nDefault=1\n\n"
                          "[Profile2]\nName=gone\nIsRelative=1\nPath=x2.gone\n\n"
                          "[General]\nStartWithLastProfile=1\nVersion=2\n"));
    for (const QString &folder :
         QStringList{ff + u"/x1.default-release"_s, elsewhere, ff + u"/zz.unlisted"_s})
        QVERIFY(WriteFile(folder + u"/places.sqlite"_s, ""));
    QVERIFY(QDir().mkpath(ff + u"/x2.gone"_s));
    // The same profile through a link is listed once.
    QVERIFY(QFile::link(ff + u"/x1.default-release"_s, ff + u"/link-to-x1"_s));

    // Chromium under $XDG_CONFIG_HOME, not ~/.config; Chrome beside it.
    QVERIFY(WriteFile(config.filePath(u"chromium/Profile 10/Bookmarks"_s), "{}"));
    QVERIFY(WriteFile(config.filePath(u"chromium/Profile 2/Bookmarks"_s), "{}"));
    QVERIFY(WriteFile(config.filePath(u"chromium/Default/Bookmarks"_s), "{}"));
    QVERIFY(QDir().mkpath(config.filePath(u"chromium/System Profile"_s)));
    QVERIFY(WriteFile(config.filePath(u"google-chrome/Default/Bookmarks"_s), "{}"));
    QVERIFY(WriteFile(home.filePath(u".config/chromium/Default/Bookmarks"_s), "{}")); // not used

    using K = BookmarkSource::Kind;
    const QList<BookmarkSource> expected = {
        {K::Firefox, u"Firefox（工作）"_s, elsewhere + u"/places.sqlite"_s},
        {K::Firefox, u"Firefox（default-release）"_s, ff + u"/x1.default-release/places.sqlite"_s},
        {K::Firefox, u"Firefox（zz.unlisted）"_s, ff + u"/zz.unlisted/places.sqlite"_s},
        {K::Chromium, u"Chromium（Default）"_s, config.filePath(u"chromium/Default/Bookmarks"_s)},
        {K::Chromium, u"Chromium（Profile 2）"_s,
         config.filePath(u"chromium/Profile 2/Bookmarks"_s)},
        {K::Chromium, u"Chromium（Profile 10）"_s,
         config.filePath(u"chromium/Profile 10/Bookmarks"_s)},
        {K::Chromium, u"Google Chrome（Default）"_s,
         config.filePath(u"google-chrome/Default/Bookmarks"_s)}};
    const QList<BookmarkSource> found = FindBrowserBookmarks();
    QCOMPARE(found, expected);

    // Without $XDG_CONFIG_HOME, ~/.config.
    qunsetenv("XDG_CONFIG_HOME");
    const QList<BookmarkSource> plain = FindBrowserBookmarks();
    QCOMPARE(plain.size(), 4);
    QCOMPARE(plain.last().file, home.filePath(u".config/chromium/Default/Bookmarks"_s));
}

QTEST_GUILESS_MAIN(TestBrowserBookmarks)
#include "tst_browser_bookmarks.moc"
