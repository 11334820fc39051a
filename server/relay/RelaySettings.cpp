/*
 * Builds a RelaySettings from named text values. Both entry points end in fromLookup, which trims
 * each value and turns it into a flag, a text, a port or an unscrambled password. relayPort is not
 * looked up and keeps its default.
 */
#include "RelaySettings.h"

#include <TextScrambler.h>

namespace kestrel {

const QString RelaySettings::kSection = QStringLiteral("IP服务");

namespace {
bool isTrue(const QString& text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes");
}
} // namespace

RelaySettings RelaySettings::fromSection(const QHash<QString, QString>& values)
{
    return fromLookup([&values](const QString& key) { return values.value(key); });
}

RelaySettings RelaySettings::fromLookup(const std::function<QString(const QString& key)>& value)
{
    RelaySettings s;
    const auto text = [&value](const char* key) { return value(QString::fromUtf8(key)).trimmed(); };
    s.enabled = isTrue(text("是否使用中转"));
    s.relayHost = text("中转服务器");
    s.user = text("用户名");
    s.password = UnscrambleSettingText(text("密码"));
    s.proxyUsed = isTrue(text("是否使用代理"));
    s.proxyHost = text("代理服务器");
    bool ok = false;
    const int port = text("端口").toInt(&ok);
    // Text that is no number, or one outside 1 to 65535, gives 808: "1080" is kept, "70000" and
    // "abc" are not.
    s.proxyPort = ok && port > 0 && port < 65536 ? port : 808;
    s.proxyUser = text("代理用户名");
    s.proxyPassword = UnscrambleSettingText(text("代理密码"));
    return s;
}

} // namespace kestrel
