// What tests share for preparing a home or a folder of files: writing a file
// with its folders, and environment variables set for one test and given
// back (set or unset, as they were) when it ends.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace testfiles {

// Writes `content` to `path`, making its folders; executable for the owner
// when asked. False when the file cannot be written.
inline bool WriteFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(content) != content.size())
        return false;
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

// Remembers the named variables and puts them back when it goes:
//   ScopedEnvironment env({"HOME", "XDG_CONFIG_HOME"});
//   qputenv("HOME", home.path().toLocal8Bit());
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            m_saved.append({name, qEnvironmentVariableIsSet(name)
                                      ? std::optional<QByteArray>(qgetenv(name))
                                      : std::nullopt});
    }
    ~ScopedEnvironment()
    {
        for (const auto &[name, value] : std::as_const(m_saved)) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    QList<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

} // namespace testfiles
