// A small web server on 127.0.0.1 serving the thirteen shopping pages, each
// with a search form and scripts that record mouse buttons and context-menu
// events in the page, for the tests of Cartwyn's pages.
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
        m_process.setProgram(u"python3"_qs);
        m_process.setArguments({u"-u"_qs, u"-m"_qs, u"http.server"_qs, u"0"_qs, u"--bind"_qs,
                                u"127.0.0.1"_qs, u"--directory"_qs, m_root.path()});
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
</script></body></html>)"_qs.arg(path);
    }

    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    QString m_log;
};
