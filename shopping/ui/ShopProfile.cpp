#include "shopping/ui/ShopProfile.h"

#include "platform/AppFolders.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace cartwyn {

namespace {

QPointer<CShopProfile> &CurrentProfile()
{
    static QPointer<CShopProfile> current;
    return current;
}

QWidget *WindowFor(const QWebEngineDownloadRequest *download)
{
    if (download->page())
        if (QWebEngineView *view = QWebEngineView::forPage(download->page()))
            return view->window();
    return QApplication::activeWindow();
}

QString DownloadsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QString ReasonText(int reason)
{
    using R = QWebEngineDownloadRequest;
    switch (reason) {
    case R::FileAccessDenied:
        return QStringLiteral("没有权限写入所选的文件夹。");
    case R::FileNoSpace:
        return QStringLiteral("磁盘空间不足。");
    case R::FileNameTooLong:
        return QStringLiteral("文件名太长。");
    case R::FileTooLarge:
        return QStringLiteral("文件太大，无法保存到所选的位置。");
    case R::FileVirusInfected:
    case R::FileBlocked:
    case R::FileSecurityCheckFailed:
        return QStringLiteral("文件被安全检查拦截。");
    case R::FileFailed:
    case R::FileTransientError:
    case R::FileTooShort:
    case R::FileHashMismatch:
        return QStringLiteral("无法写入文件。");
    case R::NetworkTimeout:
        return QStringLiteral("网络连接超时。");
    case R::NetworkDisconnected:
        return QStringLiteral("网络连接已断开。");
    case R::NetworkServerDown:
    case R::ServerUnreachable:
        return QStringLiteral("无法连接到服务器。");
    case R::NetworkFailed:
    case R::NetworkInvalidRequest:
        return QStringLiteral("网络错误，文件没有下载完整。");
    case R::ServerUnauthorized:
    case R::ServerForbidden:
        return QStringLiteral("服务器拒绝了下载请求。");
    case R::ServerCertProblem:
        return QStringLiteral("服务器的安全证书有问题。");
    case R::ServerBadContent:
        return QStringLiteral("服务器上没有这个文件。");
    case R::ServerFailed:
        return QStringLiteral("服务器出错。");
    case R::UserCanceled: // also what a broken-off download that the engine restarted ends with
        return QStringLiteral("下载被中断，文件没有下载完整。");
    default:
        return QStringLiteral("下载中断（错误 %1）。").arg(reason);
    }
}

} // namespace

CShopProfile::CShopProfile(const QString &storageFolder, QObject *parent) : QObject(parent)
{
    // A named profile keeps its data on disk; without a name it would be
    // forgotten when the program ends.
    m_profile = new QWebEngineProfile(QStringLiteral("Cartwyn"), this);
    m_profile->setPersistentStoragePath(storageFolder);
    m_profile->setCachePath(storageFolder + QStringLiteral("/cache"));
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    m_profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh;q=0.9"));
    m_profile->setDownloadPath(DownloadsFolder());
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &CShopProfile::OnDownload);
    CurrentProfile() = this;
}

CShopProfile::~CShopProfile() = default;

CShopProfile *CShopProfile::Current()
{
    return CurrentProfile().data();
}

QString CShopProfile::DefaultStorageFolder()
{
    return DataFolder() + QStringLiteral("/webprofile");
}

QString CShopProfile::FailureText(const QString &fileName, int reason)
{
    return QStringLiteral("文件“%1”下载失败：%2").arg(fileName, ReasonText(reason));
}

void CShopProfile::OnDownload(QWebEngineDownloadRequest *download)
{
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    QWidget *window = WindowFor(download);
    const quint32 id = download->id();
    // The engine starts a download that broke off again under the same id:
    // it goes to the file already chosen, with the progress already shown.
    if (!m_downloads.contains(id)) {
        QFileDialog chooser(window, QStringLiteral("保存文件"),
                            QDir(download->downloadDirectory().isEmpty()
                                     ? DownloadsFolder()
                                     : download->downloadDirectory())
                                .filePath(download->downloadFileName()));
        chooser.setObjectName(QStringLiteral("SaveDownload"));
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setFileMode(QFileDialog::AnyFile);
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
            download->cancel();
            return;
        }
        const QString path = QFileInfo(chooser.selectedFiles().first()).absoluteFilePath();
        // The progress sits beside the page; the user can go on browsing or
        // stop the download from it.
        auto *progress =
            new QProgressDialog(QStringLiteral("正在下载“%1”…").arg(QFileInfo(path).fileName()),
                                QStringLiteral("取消"), 0, 0, window);
        progress->setObjectName(QStringLiteral("DownloadProgress"));
        progress->setWindowTitle(QStringLiteral("下载"));
        progress->setWindowModality(Qt::NonModal);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setMinimumDuration(0);
        progress->setAttribute(Qt::WA_DeleteOnClose);
        m_downloads.insert(id, {path, progress, {}});
    }
    Pending &pending = m_downloads[id];
    pending.current = download;
    const QFileInfo target(pending.path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    QPointer<QProgressDialog> progress = pending.progress;
    if (progress)
        connect(progress, &QProgressDialog::canceled, download, &QWebEngineDownloadRequest::cancel);
    const auto update = [progress, download] {
        const qint64 total = download->totalBytes();
        if (progress && total > 0) {
            progress->setMaximum(100);
            progress->setValue(int(download->receivedBytes() * 100 / total));
        }
    };
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, update);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this, update);
    // An interrupted download that the server would let resume never counts
    // as finished; it has failed all the same, so the state decides.
    const auto end = [this, id, download, window = QPointer<QWidget>(window)] {
        const auto state = download->state();
        const auto it = m_downloads.find(id);
        if (it == m_downloads.end() || it->current != download ||
            state == QWebEngineDownloadRequest::DownloadRequested ||
            state == QWebEngineDownloadRequest::DownloadInProgress)
            return;
        const Pending done = m_downloads.take(id);
        if (done.progress)
            done.progress->close();
        if (state == QWebEngineDownloadRequest::DownloadInterrupted) {
            QMessageBox box(
                QMessageBox::Warning, QStringLiteral("Cartwyn"),
                FailureText(QFileInfo(done.path).fileName(), download->interruptReason()),
                QMessageBox::Ok, window.data());
            box.setObjectName(QStringLiteral("DownloadFailed"));
            Q_EMIT DownloadEnded(done.path, false);
            box.exec();
            return;
        }
        Q_EMIT DownloadEnded(done.path, state == QWebEngineDownloadRequest::DownloadCompleted);
    };
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, end);
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, end);
    download->accept();
    if (progress)
        progress->show();
}

} // namespace cartwyn
