// The web-sites page's search engines: their check-box settings in
// config.ini (section "Search") and the search addresses they open.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// In the order a search opens them.
enum class SearchEngine { Google, Baidu, Youdao, Sogou };
inline constexpr SearchEngine kSearchEngines[] = {SearchEngine::Google, SearchEngine::Baidu,
                                                  SearchEngine::Youdao, SearchEngine::Sogou};

// Key in section "Search": "Google", "BaiDu", "YouDao", "SouGou".
QString SearchSettingKey(SearchEngine engine);
// Checked when the value's leading integer is not 0; missing reads unchecked.
bool ReadSearchSetting(SearchEngine engine, const QString &iniPath);
// Writes "1" or "0"; the first write creates the file.
[[nodiscard]] bool WriteSearchSetting(SearchEngine engine, bool checked, const QString &iniPath);

// The engine's web host: a setting in section "SearchEngines" under the
// same key, with the public host compiled in.
QString SearchEngineHost(SearchEngine engine, const QString &iniPath);
// "http://" host path "?" key "=" text, the text percent-encoded as a query
// value so that "&" or "#" stay part of the search.
QString SearchAddress(SearchEngine engine, const QString &host, const QString &text);
// The addresses one search opens, for the engines checked in the file.
QStringList SearchAddresses(const QString &text, const QString &iniPath);

// The navigation page's start address on the maker's web server.
QString NavigationAddress(const QString &makerHost);
// The "打开" button's address: unchanged when it starts with "www" or
// "http://" (letter case ignored), else with "http://" in front.
QString OpenButtonAddress(const QString &address);
