/*
 * Maps each search engine to its settings key and its address parts, reads and writes the
 * check-box flags through PrivateProfile, and builds the addresses a search opens. SearchAddresses
 * ties these together. For each engine in kSearchEngines order whose flag is set, it reads the
 * host (falling back to the compiled-in default) and joins host, path, query key and encoded text.
 */
#include "organiser/logic/SearchSettings.h"

#include "platform/PrivateProfile.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Search"_s;
const QString kHostSection = u"SearchEngines"_s;

struct EngineAddress
{
    QString defaultHost;
    QString path;
    QString queryKey;
};

// Sogou, and any value outside the enum, share the final return.
EngineAddress AddressOf(SearchEngine engine)
{
    switch (engine) {
    case SearchEngine::Google:
        return {u"www.google.com"_s, u"/search"_s, u"q"_s};
    case SearchEngine::Baidu:
        return {u"www.baidu.com"_s, u"/s"_s, u"wd"_s};
    case SearchEngine::Youdao:
        return {u"www.youdao.com"_s, u"/search"_s, u"q"_s};
    case SearchEngine::Sogou:
        break;
    }
    return {u"www.sogou.com"_s, u"/web"_s, u"query"_s};
}

} // namespace

QString SearchSettingKey(SearchEngine engine)
{
    // These keys name both the check-box flag and the host setting. Changing one leaves the value
    // already stored under the old key unread.
    switch (engine) {
    case SearchEngine::Google:
        return u"Google"_s;
    case SearchEngine::Baidu:
        return u"BaiDu"_s;
    case SearchEngine::Youdao:
        return u"YouDao"_s;
    case SearchEngine::Sogou:
        break;
    }
    return u"SouGou"_s;
}

bool ReadSearchSetting(SearchEngine engine, const QString &iniPath)
{
    // The default of 0 makes a missing key read as unchecked.
    return PrivateProfile::GetInt(kSection, SearchSettingKey(engine), 0, iniPath) != 0;
}

bool WriteSearchSetting(SearchEngine engine, bool checked, const QString &iniPath)
{
    return PrivateProfile::WriteString(kSection, SearchSettingKey(engine),
                                       checked ? u"1"_s : u"0"_s, iniPath);
}

QString SearchEngineHost(SearchEngine engine, const QString &iniPath)
{
    return PrivateProfile::GetString(kHostSection, SearchSettingKey(engine),
                                     AddressOf(engine).defaultHost, iniPath);
}

QString SearchAddress(SearchEngine engine, const QString &host, const QString &text)
{
    const EngineAddress a = AddressOf(engine);
    return u"http://"_s + host + a.path + u'?' + a.queryKey + u'=' +
           QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QStringList SearchAddresses(const QString &text, const QString &iniPath)
{
    QStringList addresses;
    // Only checked engines contribute, so no engine checked gives an empty list.
    for (SearchEngine engine : kSearchEngines)
        if (ReadSearchSetting(engine, iniPath))
            addresses.append(SearchAddress(engine, SearchEngineHost(engine, iniPath), text));
    return addresses;
}

QString NavigationAddress(const QString &makerHost)
{
    return u"http://"_s + makerHost + u"/kestrovasoft/tallysoft/website/index.htm"_s;
}

QString OpenButtonAddress(const QString &address)
{
    if (address.startsWith(u"www"_s, Qt::CaseInsensitive) ||
        address.startsWith(u"http://"_s, Qt::CaseInsensitive))
        return address;
    return u"http://"_s + address;
}
