// A small web server on 127.0.0.1 serving the thirteen shopping pages, each
// with a search form and scripts that record mouse buttons and context-menu
// events in the page and report the page's cookies before setting one
// (/cookie?seen=...&set=...), for the tests of Cartwyn's pages. Beside them:
// a page of links that ask for new windows and downloads (LinksPath()), a
// file to download, /broken/<name>, a download that breaks off, a page with
// words to find (FindPath()), and /slow/<seconds>, a page that comes only
// after that many seconds (at most 30), and /slowfile/<seconds>, a download
// that sends its first bytes and then waits that long before the rest.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

inline const QStringList &ShopPaths()
{
    static const QStringList paths{u"/cartsoft/mall/mall.htm"_qs,
                                   u"/cartsoft/pindao/pindao.htm"_qs,
                                   u"/cartsoft/paihangbang/paihangbang.htm"_qs,
                                   u"/cartsoft/dianpu/1f.htm"_qs,
                                   u"/cartsoft/dianpu/2f.htm"_qs,
                                   u"/cartsoft/dianpu/3f.htm"_qs,
                                   u"/cartsoft/dianpu/4f.htm"_qs,
                                   u"/cartsoft/search/tmall.htm"_qs,
                                   u"/cartsoft/search/360buy.htm"_qs,
                                   u"/cartsoft/search/dangdang.htm"_qs,
                                   u"/cartsoft/tuangou/tuangou.htm"_qs,
                                   u"/cartsoft/zhifu/zhifu.htm"_qs,
                                   u"/cartsoft/express/express2.htm"_qs};
    return paths;
}

class ShopServer
{
public:
    ~ShopServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Writes the pages and starts the server; false when it does not come up.
    bool Start()
    {
        if (!m_root.isValid())
            return false;
        for (const QString &path : ShopPaths()) {
            const QString file = m_root.path() + path;
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(PageHtml(path).toUtf8());
            QFile done(QFileInfo(file).absolutePath() + u"/submitted.htm"_qs);
            if (!done.open(QIODevice::WriteOnly))
                return false;
            done.write("<html><head><title>submitted</title></head><body>ok</body></html>");
        }
        if (!WriteFile(LinksPath(), LinksHtml().toUtf8()) ||
            !WriteFile(u"/cartsoft/test/data.bin"_qs, DownloadBytes()) ||
            !WriteFile(FindPath(), FindHtml().toUtf8()))
            return false;
        m_process.setProgram(u"python3"_qs);
        m_process.setArguments(
            {u"-u"_qs, u"-c"_qs, QString::fromLatin1(kServerScript), m_root.path()});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        static const QRegularExpression re(u"port (\\d+)"_qs);
        QByteArray out;
        for (int i = 0; i < 100 && m_port == 0; ++i) {
            m_process.waitForReadyRead(100);
            out += m_process.readAll();
            if (const auto m = re.match(QString::fromLatin1(out)); m.hasMatch() && m_port == 0)
                m_port = m.captured(1).toInt();
        }
        m_log = QString::fromUtf8(out);
        return m_port != 0;
    }

    // Paths the server has been asked for so far (query strings kept).
    QStringList Requests()
    {
        m_log += QString::fromUtf8(m_process.readAll());
        static const QRegularExpression re(u"\"GET ([^ ]+) HTTP"_qs);
        QStringList paths;
        for (auto it = re.globalMatch(m_log); it.hasNext();)
            paths << it.next().captured(1);
        return paths;
    }

    QString Host() const { return u"127.0.0.1:%1"_qs.arg(m_port); }
    QString Url(const QString &path) const { return u"http://"_qs + Host() + path; }

    static QString LinksPath() { return u"/cartsoft/test/links.htm"_qs; }
    // A page that holds "苹果" three times and "香蕉" once.
    static QString FindPath() { return u"/cartsoft/test/find.htm"_qs; }
    // A page that takes the given time to come.
    static QString SlowPath(int seconds) { return u"/slow/%1"_qs.arg(seconds); }
    // What the file of the download link holds.
    static QByteArray DownloadBytes()
    {
        QByteArray bytes;
        for (int i = 0; i < 200000; ++i)
            bytes.append(char('a' + i % 26));
        return bytes;
    }

    // Writes a config.ini that names this server as the maker's host.
    bool WriteConfigIni(const QString &iniPath) const
    {
        QFile f(iniPath);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("[Maker]\r\nWebHost=" + Host().toLatin1() + "\r\n");
        return true;
    }

private:
    bool WriteFile(const QString &path, const QByteArray &bytes)
    {
        const QString file = m_root.path() + path;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // http.server as its command line runs it, with one more address: a
    // download whose connection closes long before the length it announced.
    static constexpr const char *kServerScript = R"(
import functools, http.server, sys, time
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith('/slow/'):
            time.sleep(min(30, int(self.path.split('/')[2])))
            body = b'<html><head><title>slow</title></head><body>slow</body></html>'
            try:
                self.send_response(200)
                self.send_header('Content-Type', 'text/html')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            except OSError:
                pass
            return
        if self.path.startswith('/slowfile/'):
            try:
                self.send_response(200)
                self.send_header('Content-Type', 'application/octet-stream')
                self.send_header('Content-Disposition', 'attachment; filename="slow.bin"')
                self.send_header('Content-Length', '8192')
                self.end_headers()
                self.wfile.write(b's' * 4096)
                self.wfile.flush()
                time.sleep(min(30, int(self.path.split('/')[2])))
                self.wfile.write(b's' * 4096)
            except OSError:
                pass
            return
        if not self.path.startswith('/broken/'):
            return super().do_GET()
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Disposition', 'attachment; filename="broken.bin"')
        self.send_header('Content-Length', '10000000')
        self.end_headers()
        self.wfile.write(b'x' * 4096)
        self.wfile.flush()
        self.close_connection = True
server = http.server.ThreadingHTTPServer(
    ('127.0.0.1', 0), functools.partial(Handler, directory=sys.argv[1]))
print('Serving HTTP on 127.0.0.1 port %d' % server.server_address[1], flush=True)
server.serve_forever()
)";

    static QString LinksHtml()
    {
        return uR"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>links</title></head>
<body style="margin:0;font:16px sans-serif">
<a id="blank" target="_blank" href="/cartsoft/test/blank-target.htm?a=1&amp;b=%E4%B8%AD"
   style="position:absolute;left:0;top:0;width:300px;height:100px;display:block">new window</a>
<a id="download" href="/cartsoft/test/data.bin" download="商品清单.bin"
   style="position:absolute;left:0;top:120px;width:300px;height:100px;display:block">download</a>
<a id="broken" href="/broken/x"
   style="position:absolute;left:0;top:240px;width:300px;height:100px;display:block">broken</a>
<a id="dotted" href="/cartsoft/test/data.bin" download=".隐藏清单.bin"
   style="position:absolute;left:0;top:360px;width:300px;height:100px;display:block">dotted</a>
</body></html>)"_qs;
    }

    static QString FindHtml()
    {
        return uR"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>find</title></head>
<body style="font:16px sans-serif"><p>苹果 一斤</p><p>香蕉 两斤</p><p>苹果 三斤</p>
<p>红苹果</p></body></html>)"_qs;
    }

    static QString PageHtml(const QString &path)
    {
        return uR"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>%1</title></head>
<body style="margin:0;background:#fff8e8;font:16px sans-serif">
<h2 style="margin:12px">%1</h2>
<form action="submitted.htm" method="get" style="margin:12px">
<input id="q" name="q" style="width:300px"> <button type="submit">search</button>
</form>
<script>
window.events = [];
document.addEventListener('mousedown', e => window.events.push('down' + e.button));
document.addEventListener('contextmenu', e => window.events.push('menu'));
document.addEventListener('keydown', e => window.events.push('key:' + e.key));
// A click anywhere in the page puts the caret in the search box.
document.addEventListener('click', e => document.getElementById('q').focus());
// The cookies this page sees, then one of its own that outlives the session.
var mark = Math.random().toString(36).slice(2);
new Image().src = '/cookie?seen=' + encodeURIComponent(document.cookie) + '&set=' + mark;
document.cookie = 'kept=' + mark + '; max-age=31536000; path=/';
</script></body></html>)"_qs.arg(path);
    }

    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    QString m_log;
};
