// The web profile of Cartwyn's pages: kept on disk in the program's data
// folder (cookies and logins survive a restart), asking for Chinese pages,
// and saving downloads where the user chooses, with progress and a notice
// when one fails.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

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

    // The profile the pages use: the one made last and still alive, or
    // null (the engine's default profile) when there is none.
    static CShopProfile *Current();
    // Where the program keeps it: the "webprofile" folder of its data folder.
    static QString DefaultStorageFolder();

    // The text of the notice for a download that failed, by the engine's
    // reason (QWebEngineDownloadRequest::DownloadInterruptReason).
    static QString FailureText(const QString &fileName, int reason);

Q_SIGNALS:
    // A download ended: completed, cancelled or failed (for tests).
    void DownloadEnded(const QString &path, bool completed);

private:
    void OnDownload(QWebEngineDownloadRequest *download);

    struct Pending
    {
        QString path;
        QPointer<QProgressDialog> progress;
        QPointer<QWebEngineDownloadRequest> current; // the engine's latest attempt
    };
    QWebEngineProfile *m_profile;
    QHash<quint32, Pending> m_downloads; // by the engine's download id
};

} // namespace cartwyn
