// The rule that tells an installed copy from one run from a folder of its
// own, on trees laid out in a temporary folder the way an install and a
// portable copy lay them out.
#include "platform/InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each tree is built under m_root and wiped after its row, so no two rows ever see each other's
// files.
class TestInstallLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    // Creates an empty file, making its parent folders first, or a folder when asFolder is set,
    // and returns the full path; the caller checks that it exists.
    QString Make(const QString &relative, bool asFolder = false)
    {
        const QString path = m_root.filePath(relative);
        if (asFolder) {
            QDir().mkpath(path);
        } else {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            // Opening for writing is enough to create the file; only its presence matters, never
            // its content.
            f.open(QIODevice::WriteOnly);
        }
        return path;
    }

private Q_SLOTS:
    void installedCopy_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("bin");
        QTest::addColumn<bool>("installed");

        // Both paths come from the build's install folders, so the tree has the same shape as a
        // real install: the marker is a file named installed under the data folder's kestrova
        // subfolder.
        const QString bin = QStringLiteral("prefix/" KESTROVA_INSTALL_BINDIR);
        const QString marker =
            QStringLiteral("prefix/" KESTROVA_INSTALL_DATADIR "/kestrova/installed");
        QTest::newRow("installed tree") << QStringList{bin + QStringLiteral("/Kestrova"), marker}
                                        << QStringList{} << bin << true;
        // A trailing slash on the folder must not change the answer.
        QTest::newRow("installed tree, folder given with a slash")
            << QStringList{bin + QStringLiteral("/Kestrova"), marker} << QStringList{} << bin + u'/'
            << true;
        // A portable copy: its database, settings and notes lie beside the program, and there is
        // no marker.
        QTest::newRow("portable copy with its data beside it")
            << QStringList{QStringLiteral("copy/Kestrova"), QStringLiteral("copy/Kestrova.db3"),
                           QStringLiteral("copy/config.ini")}
            << QStringList{QStringLiteral("copy/memo")} << QStringLiteral("copy") << false;
        QTest::newRow("a share folder without the marker")
            << QStringList{bin + QStringLiteral("/Kestrova"),
                           QStringLiteral("prefix/" KESTROVA_INSTALL_DATADIR "/kestrova/other")}
            << QStringList{} << bin << false;
        // Only a file counts: a folder of that name is somebody else's.
        QTest::newRow("marker is a folder") << QStringList{bin + QStringLiteral("/Kestrova")}
                                            << QStringList{marker} << bin << false;
        // A file named installed counts only at the data-folder location relative to the program's
        // folder, never beside the program.
        QTest::newRow("marker beside the program is not the installed one")
            << QStringList{QStringLiteral("copy/Kestrova"), QStringLiteral("copy/installed")}
            << QStringList{} << QStringLiteral("copy") << false;
        QTest::newRow("no folder") << QStringList{} << QStringList{} << QString() << false;
    }

    void installedCopy()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, bin);
        QFETCH(bool, installed);
        QVERIFY(m_root.isValid());
        for (const QString &f : files)
            QVERIFY(QFileInfo::exists(Make(f)));
        for (const QString &f : folders)
            QVERIFY(QFileInfo::exists(Make(f, true)));
        // A null bin stands for no folder at all and is passed as an empty string, whereas an
        // empty path would otherwise become m_root itself.
        const QString folder = bin.isNull() ? QString() : m_root.filePath(bin);
        QCOMPARE(IsInstalledCopyAt(folder), installed);
        // Removing and recreating the root gives the next row an empty tree, since every row
        // shares m_root.
        QVERIFY(QDir(m_root.path()).removeRecursively());
        QVERIFY(QDir().mkpath(m_root.path()));
    }

    // The build tree runs as a portable copy; a marker there would send the
    // tests' programs to the user's own data folder.
    void buildTreeIsPortable() { QVERIFY(!IsInstalledCopyAt(QStringLiteral(KESTROVA_BIN_DIR))); }

    void privateLibrariesBesideTheInstalledBin()
    {
        // For a bin folder staged at stage/usr/<bindir>, the private libraries are expected at
        // stage/usr/<private libdir>, compared in cleaned form.
        const QString bin = m_root.filePath(QStringLiteral("stage/usr/" KESTROVA_INSTALL_BINDIR));
        QCOMPARE(PrivateLibraryFolderAt(bin), QDir::cleanPath(m_root.filePath(QStringLiteral(
                                                  "stage/usr/" KESTROVA_INSTALL_PRIVATE_LIBDIR))));
    }
};

QTEST_GUILESS_MAIN(TestInstallLayout)
#include "tst_install_layout.moc"
