// Another program holding a database: the sqlite3 command-line tool in an
// exclusive transaction, kept open until the holder goes.
#pragma once

#include <QProcess>
#include <QString>

class LockHolder
{
public:
    // True once the tool holds the exclusive lock on the file.
    bool Hold(const QString &path)
    {
        m_tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
        if (!m_tool.waitForStarted(10000))
            return false;
        m_tool.write("CREATE TABLE IF NOT EXISTS HolderMark (x);\n"
                     "BEGIN EXCLUSIVE;\nINSERT INTO HolderMark VALUES (1);\n.print held\n");
        while (m_tool.waitForReadyRead(10000)) {
            if (m_tool.readAllStandardOutput().contains("held"))
                return true;
        }
        return false;
    }
    void Release()
    {
        if (m_tool.state() == QProcess::NotRunning)
            return;
        m_tool.write("ROLLBACK;\n.quit\n");
        m_tool.closeWriteChannel();
        if (!m_tool.waitForFinished(10000))
            m_tool.kill();
        m_tool.waitForFinished(5000);
    }
    ~LockHolder() { Release(); }

private:
    QProcess m_tool;
};
