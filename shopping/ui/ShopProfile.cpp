/*
 * Sets up the persistent web profile the shopping pages use and handles its downloads and cookies.
 * The constructor configures storage, cache, cookies, language and download folder, restores
 * cookies from the kept-cookies file, and makes itself Current. Cookie store changes update
 * m_keptCookies, and a one-second single-shot timer writes that copy back; the destructor writes
 * it too if a write is pending. Each download asks for a target in Qt's chooser, shows a non-modal
 * progress dialog, and is tracked in m_downloads by engine id, so a restarted download reuses
 * both. Its end shows a message and emits DownloadEnded.
 */
#include "shopping/ui/ShopProfile.h"

#include "platform/AppFolders.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace cartwyn {

namespace {

// A function-local static set by the most recently constructed profile. The guarded pointer turns
// null once that profile is destroyed, so Current then returns null.
QPointer<CShopProfile> &CurrentProfile()
{
    static QPointer<CShopProfile> current;
    return current;
}

// Dialogs are parented to the window that shows the downloading page. Without a page or a view for
// it, they fall back to the active window, which may be null.
QWidget *WindowFor(const QWebEngineDownloadRequest *download)
{
    if (download->page())
        if (QWebEngineView *view = QWebEngineView::forPage(download->page()))
            return view->window();
    return QApplication::activeWindow();
}

// Falls back to the home folder when the system gives no downloads location or it is not an
// existing folder.
QString DownloadsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// Several interrupt reasons share one message. Any reason not listed keeps its number, so a reason
// of 99 reads as error 99.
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

// The name, domain and path are joined by newlines. A cookie of the same name on another path is a
// separate entry, and one with an equal key replaces the old entry.
QString CookieKey(const QNetworkCookie &cookie)
{
    return QString::fromLatin1(cookie.name()) + u'\n' + cookie.domain() + u'\n' + cookie.path();
}

// The longest file name Linux file systems take, in bytes.
constexpr int kNameMaxBytes = 255;

// Below the chooser's fields: why 保存 is greyed out, when the name is the
// reason.
void ExplainRefusedNames(QFileDialog &chooser)
{
    // Relies on the non-native chooser having a grid layout and a line edit named fileNameEdit. If
    // either is missing, no explanation is added, but the chooser still works.
    auto *grid = qobject_cast<QGridLayout *>(chooser.layout());
    auto *field = chooser.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!grid || !field)
        return;
    auto *why = new QLabel(&chooser);
    why->setObjectName(QStringLiteral("NameProblem"));
    why->setStyleSheet(QStringLiteral("color: #b00000;"));
    why->setWordWrap(true);
    // The label goes in a new row below the existing ones and spans every column.
    grid->addWidget(why, grid->rowCount(), 0, 1, grid->columnCount());
    const auto update = [why](const QString &text) {
        // Only the file name part is measured. The folder the user typed in front of it does not
        // count.
        const QString problem = CShopProfile::NameProblem(QFileInfo(text).fileName());
        why->setText(problem);
        why->setVisible(!problem.isEmpty());
    };
    // The label is the context object, so the connection ends with the label.
    QObject::connect(field, &QLineEdit::textChanged, why, update);
    // Run once so that the suggested name is checked before any typing.
    update(field->text());
}

void TellFinished(QWidget *window, const QString &path)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("下载完成"),
                                QStringLiteral("文件“%1”已下载完成。\n保存在：%2")
                                    .arg(QFileInfo(path).fileName(),
                                         QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
                                QMessageBox::Close, window);
    box->setObjectName(QStringLiteral("DownloadDone"));
    // Deletes itself when closed, so each finished download gets its own box and nothing keeps it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Beside the page, like the progress: the user may go on browsing.
    box->setWindowModality(Qt::NonModal);
    QPushButton *open = box->addButton(QStringLiteral("打开"), QMessageBox::ActionRole);
    open->setObjectName(QStringLiteral("OpenFile"));
    QPushButton *folder = box->addButton(QStringLiteral("打开所在文件夹"), QMessageBox::ActionRole);
    folder->setObjectName(QStringLiteral("OpenFolder"));
    QObject::connect(open, &QPushButton::clicked, box,
                     [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    QObject::connect(folder, &QPushButton::clicked, box, [path] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    });
    box->show();
}

} // namespace

// Trims the name, then strips leading dots and spaces so the file is not hidden. An empty result
// becomes download. A name over 255 UTF-8 bytes is shortened from the end of its stem until the
// stem plus the extension fit.
QString CShopProfile::OfferedName(const QString &suggested)
{
    QString name = suggested.trimmed();
    while (!name.isEmpty() && (name.front() == u'.' || name.front().isSpace()))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("download");
    if (name.toUtf8().size() <= kNameMaxBytes)
        return name;
    // Shortened in front of the extension, whole characters only.
    const int dot = name.lastIndexOf(u'.');
    // The extension is kept only when the last dot is not the first character and the extension,
    // with its dot, is at most 16 characters. For example, a.tar keeps .tar, while a dot 20
    // characters from the end keeps nothing and the whole name is the stem.
    const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - extension.size());
    while (!stem.isEmpty() && (stem + extension).toUtf8().size() > kNameMaxBytes) {
        stem.chop(1);
        // Chopping one UTF-16 unit can leave the high half of a surrogate pair at the end. That
        // half is removed too, so no broken character is written.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

QString CShopProfile::NameProblem(const QString &fileName)
{
    // Measures UTF-8 bytes, where a Chinese character takes 3, so the message gives 255 / 3 = 85
    // characters. A 100-character Chinese name is 300 bytes and is refused. An acceptable name
    // gives an empty string.
    const int bytes = int(fileName.toUtf8().size());
    if (bytes > kNameMaxBytes)
        return QStringLiteral("文件名太长，不能保存：最多 %1 个字节（约 %2 个汉字），"
                              "现在是 %3 个字节。请改短一些。")
            .arg(kNameMaxBytes)
            .arg(kNameMaxBytes / 3)
            .arg(bytes);
    return {};
}

CShopProfile::CShopProfile(const QString &storageFolder, QObject *parent)
    : QObject(parent), m_storageFolder(storageFolder)
{
    // A named profile keeps its data on disk; without a name it would be
    // forgotten when the program ends.
    m_profile = new QWebEngineProfile(QStringLiteral("Cartwyn"), this);
    m_profile->setPersistentStoragePath(storageFolder);
    // The cache lives in a cache subfolder of the storage folder.
    m_profile->setCachePath(storageFolder + QStringLiteral("/cache"));
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    m_profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh;q=0.9"));
    m_profile->setDownloadPath(DownloadsFolder());
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &CShopProfile::OnDownload);

    // Each cookie change restarts the timer, so a burst of changes is written once, one second
    // after the last change.
    m_writeCookies.setSingleShot(true);
    m_writeCookies.setInterval(1000);
    connect(&m_writeCookies, &QTimer::timeout, this, &CShopProfile::WriteKeptCookies);
    QWebEngineCookieStore *cookies = m_profile->cookieStore();
    connect(cookies, &QWebEngineCookieStore::cookieAdded, this, &CShopProfile::OnCookieAdded);
    connect(cookies, &QWebEngineCookieStore::cookieRemoved, this, &CShopProfile::OnCookieRemoved);
    RestoreKeptCookies();
    // The engine tells of the cookies it has on disk too, so the copy holds
    // them all.
    cookies->loadAllCookies();
    // The most recently built profile becomes the one Current returns.
    CurrentProfile() = this;
}

CShopProfile::~CShopProfile()
{
    // Writes any change from the last second before the copy is lost.
    if (m_writeCookies.isActive())
        WriteKeptCookies();
}

void CShopProfile::RestoreKeptCookies()
{
    QFile file(KeptCookiesFile());
    // With no file yet, nothing is restored.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QWebEngineCookieStore *store = m_profile->cookieStore();
    while (!file.atEnd()) {
        // Each non-empty line holds the raw form of one cookie, as WriteKeptCookies wrote it.
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        for (QNetworkCookie cookie : QNetworkCookie::parseCookies(line)) {
            // Session cookies, expired cookies and cookies without a domain are neither kept nor
            // given back.
            if (cookie.isSessionCookie() || cookie.expirationDate() <= now ||
                cookie.domain().isEmpty())
                continue;
            m_keptCookies.insert(CookieKey(cookie), cookie);
            // A cookie of one host only is given back as one: without a
            // domain, from its host.
            QString host = cookie.domain();
            // A domain with a leading dot marks a domain cookie, so it keeps its domain and the
            // origin host drops the dot. Any other domain is a single host, so the domain is
            // cleared and the cookie is tied to that host through the origin.
            if (host.startsWith(u'.'))
                host.remove(0, 1);
            else
                cookie.setDomain(QString());
            QUrl origin;
            // Secure cookies get an https origin, others http. An empty path becomes the root.
            origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
            origin.setHost(host);
            origin.setPath(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
            store->setCookie(cookie, origin);
        }
    }
}

void CShopProfile::OnCookieAdded(const QNetworkCookie &cookie)
{
    // Session cookies are never put in the kept copy.
    if (cookie.isSessionCookie())
        return;
    m_keptCookies.insert(CookieKey(cookie), cookie);
    m_writeCookies.start();
}

void CShopProfile::OnCookieRemoved(const QNetworkCookie &cookie)
{
    // Only a removal that actually dropped a kept entry schedules a write.
    if (m_keptCookies.remove(CookieKey(cookie)) > 0)
        m_writeCookies.start();
}

bool CShopProfile::WriteKeptCookies()
{
    // Stopping the timer prevents a second write of the same copy.
    m_writeCookies.stop();
    if (!QDir().mkpath(m_storageFolder))
        return false;
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the previous file in place.
    QSaveFile file(KeptCookiesFile());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Logins: for the user's eyes only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Cookies that have expired since they were kept are dropped at write time.
    for (const QNetworkCookie &cookie : std::as_const(m_keptCookies))
        if (cookie.expirationDate() > now)
            file.write(cookie.toRawForm(QNetworkCookie::Full) + '\n');
    return file.commit();
}

CShopProfile *CShopProfile::Current()
{
    return CurrentProfile().data();
}

QString CShopProfile::DefaultStorageFolder()
{
    // The profile's data goes in the webprofile subfolder of DataFolder().
    return DataFolder() + QStringLiteral("/webprofile");
}

QString CShopProfile::FailureText(const QString &fileName, int reason)
{
    return QStringLiteral("文件“%1”下载失败：%2").arg(fileName, ReasonText(reason));
}

void CShopProfile::OnDownload(QWebEngineDownloadRequest *download)
{
    // Only requests that were not yet accepted or cancelled are handled.
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    QWidget *window = WindowFor(download);
    // The engine's id is the key of m_downloads and survives a restart of the download.
    const quint32 id = download->id();
    // The engine starts a download that broke off again under the same id:
    // it goes to the file already chosen, with the progress already shown.
    if (!m_downloads.contains(id)) {
        // Starts in the download's own folder or the downloads folder, with the name already
        // cleaned by OfferedName.
        QFileDialog chooser(window, QStringLiteral("保存文件"),
                            QDir(download->downloadDirectory().isEmpty()
                                     ? DownloadsFolder()
                                     : download->downloadDirectory())
                                .filePath(OfferedName(download->downloadFileName())));
        chooser.setObjectName(QStringLiteral("SaveDownload"));
        // Qt's own chooser, the same on every desktop, with room to say why
        // a name is refused.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setFileMode(QFileDialog::AnyFile);
        ExplainRefusedNames(chooser);
        // A dismissed chooser or an empty selection cancels the download, and nothing is recorded
        // for it.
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
        // The dialog stays open at its maximum, appears at once, and deletes itself when closed.
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setMinimumDuration(0);
        progress->setAttribute(Qt::WA_DeleteOnClose);
        m_downloads.insert(id, {path, progress, {}});
    }
    // New and restarted downloads alike point the entry at this request object and are forced onto
    // the chosen folder and file name.
    Pending &pending = m_downloads[id];
    pending.current = download;
    const QFileInfo target(pending.path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    QPointer<QProgressDialog> progress = pending.progress;
    // Cancel on the progress cancels this request. A restarted download connects the new request
    // the same way.
    if (progress)
        connect(progress, &QProgressDialog::canceled, download, &QWebEngineDownloadRequest::cancel);
    // Shows a percentage once the total is known, for example 512 of 2048 bytes gives 25. The
    // product is taken in 64 bits before the division, and an unknown total leaves the busy
    // indicator.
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
        // Taking the entry makes any later signal for this download return early.
        const Pending done = m_downloads.take(id);
        if (done.progress)
            done.progress->close();
        if (state == QWebEngineDownloadRequest::DownloadInterrupted) {
            QMessageBox box(
                QMessageBox::Warning, QStringLiteral("Cartwyn"),
                FailureText(QFileInfo(done.path).fileName(), download->interruptReason()),
                QMessageBox::Ok, window.data());
            box.setObjectName(QStringLiteral("DownloadFailed"));
            // Emitted before the modal box runs, so listeners learn of the failure without waiting
            // for the user.
            Q_EMIT DownloadEnded(done.path, false);
            box.exec();
            return;
        }
        // A cancelled download emits false and shows no message.
        const bool completed = state == QWebEngineDownloadRequest::DownloadCompleted;
        Q_EMIT DownloadEnded(done.path, completed);
        if (completed)
            TellFinished(window.data(), done.path);
    };
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, end);
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, end);
    // Accepted only after every connection is made, so no change of state is missed.
    download->accept();
    // On a restart the progress may already be closed and deleted, and then there is nothing to
    // show.
    if (progress)
        progress->show();
}

} // namespace cartwyn
