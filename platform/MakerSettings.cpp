/*
 * Reads the maker's host and site from the [Maker] section of config.ini in the data folder,
 * falling back to the compiled-in defaults.
 */
#include "platform/MakerSettings.h"

#include "platform/AppFolders.h"
#include "platform/PrivateProfile.h"

QString ConfigIniPath()
{
    // DataFolder may create the per-user folder as a side effect.
    return DataFolder() + QStringLiteral("/config.ini");
}

QString MakerWebHost(const QString &iniPath)
{
    // The default applies only when the key is missing. A key present with an empty value gives an
    // empty host.
    return PrivateProfile::GetString(QString::fromUtf16(kMakerSection), QStringLiteral("WebHost"),
                                     QString::fromUtf16(kDefaultMakerWebHost), iniPath);
}

QString MakerSite(const QString &iniPath)
{
    return PrivateProfile::GetString(QString::fromUtf16(kMakerSection), QStringLiteral("Site"),
                                     QString::fromUtf16(kDefaultMakerSite), iniPath);
}
