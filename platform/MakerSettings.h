// Addresses of the maker's web server and site. They are settings in
// config.ini (section "Maker"), with the values below compiled in.
#pragma once

#include <QString>

inline constexpr char16_t kMakerSection[] = u"Maker";
inline constexpr char16_t kDefaultMakerWebHost[] = u"www.kestrovasoft.com";
inline constexpr char16_t kDefaultMakerSite[] = u"http://www.kestrovasoft.com/";

// config.ini in the program's data folder.
QString ConfigIniPath();

// Host of the web server whose pages the programs show (key "WebHost").
QString MakerWebHost(const QString &iniPath = ConfigIniPath());
// The maker's web site, opened by "升级" (key "Site").
QString MakerSite(const QString &iniPath = ConfigIniPath());
