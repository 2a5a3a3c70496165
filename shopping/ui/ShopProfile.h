// The web profile of Cartwyn's pages: kept on disk in the program's data
// folder (cookies and logins survive a restart), asking for Chinese pages,
// and saving downloads where the user chooses, with progress and a notice
// when one fails.
#pragma once

#include <QHash>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <vector>

class QProgressDialog;
class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace cartwyn {

class CShopProfile : public QObject
{
    Q_OBJECT
public:
    // storageFolder: where cookies, logins and the page cache are kept.
    explicit CShopProfile(const QString &storageFolder, QObject *parent = nullptr);
    ~CShopProfile() override;

    QWebEngineProfile *Profile() const { return m_profile; }
    // The folder given when it was made.
    const QString &StorageFolder() const { return m_storageFolder; }

    // The profile the pages use: the one made last and still alive, or
    // null (the engine's default profile) when there is none.
    static CShopProfile *Current();
    // Where the program keeps it: the "webprofile" folder of its data folder.
    static QString DefaultStorageFolder();

    // The text of the notice for a download that failed, by the engine's
    // reason (QWebEngineDownloadRequest::DownloadInterruptReason).
    static QString FailureText(const QString &fileName, int reason);
    // The name the save dialog offers for the one a server suggests: without
    // leading dots (a hidden file the user would not find) and short enough
    // for the file system (at most 255 bytes, the extension kept).
    static QString OfferedName(const QString &suggested);
    // Why a name cannot be saved under as it stands, or empty when it can.
    static QString NameProblem(const QString &fileName);

    // Downloads under way (asked for and not yet ended).
    int RunningDownloads() const { return int(m_downloads.size()); }

    // The engine writes its cookies to disk only now and then, so a login
    // made just before the program is killed would be lost. The profile
    // keeps its own copy of the lasting cookies, written a moment after each
    // change, and hands them back to the engine at the next start.
    QString KeptCookiesFile() const { return m_storageFolder + QStringLiteral("/cookies-kept"); }
    // Writes the copy now (also done a second after each change).
    bool WriteKeptCookies();

Q_SIGNALS:
    // A download ended: completed, cancelled or failed (for tests).
    void DownloadEnded(const QString &path, bool completed);

private:
    void OnDownload(QWebEngineDownloadRequest *download);
    void RestoreKeptCookies();
    void OnCookieAdded(const QNetworkCookie &cookie);
    void OnCookieRemoved(const QNetworkCookie &cookie);

    struct Pending
    {
        QString path;
        QPointer<QProgressDialog> progress;
        QPointer<QWebEngineDownloadRequest> current; // the engine's latest attempt
    };
    QWebEngineProfile *m_profile;
    QString m_storageFolder;
    QHash<QString, QNetworkCookie> m_keptCookies; // lasting cookies, by name, domain and path
    QTimer m_writeCookies;
    QHash<quint32, Pending> m_downloads; // by the engine's download id
};

} // namespace cartwyn
