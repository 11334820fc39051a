/*
 * Turns a flat map of "section/key" strings into a TelephonySettings, keeping the struct's
 * defaults for whatever the map does not supply.
 */
#include "TelephonySettings.h"

#include "TextScrambler.h"

#include <optional>

namespace kestrel::telephony {

const QString TelephonySettings::kSection = QStringLiteral("Ordx交换机配置");
const QString TelephonySettings::kDefaultUserName = QStringLiteral("qelvo");

TelephonySettings readTelephonySettings(const QMap<QString, QString>& ini, bool sectionPresent)
{
    TelephonySettings s;
    s.enabled = sectionPresent;
    const QString prefix = TelephonySettings::kSection + QLatin1Char('/');
    // One key under the prefix turns telephony on, even if sectionPresent is false.
    for (auto it = ini.cbegin(); it != ini.cend(); ++it) {
        if (it.key().startsWith(prefix)) {
            s.enabled = true;
            break;
        }
    }
    if (!s.enabled)
        return s;
    const auto value = [&](const char* key) -> std::optional<QString> {
        const auto it = ini.constFind(prefix + QString::fromUtf8(key));
        if (it == ini.cend())
            return std::nullopt;
        return it.value();
    };
    s.switchHost = value("交换机IP").value_or(QString()).trimmed();
    bool ok = false;
    const int port = value("端口").value_or(QString()).trimmed().toInt(&ok);
    // Empty or non-numeric text leaves ok false, so "abc", "0" and "70000" all give 5003, while
    // "5010" is kept.
    s.switchPort = ok && port > 0 && port < 65536 ? port : TelephonySettings::kDefaultSwitchPort;
    // An empty name still replaces the default; only a missing key keeps it.
    if (const auto name = value("用户名"))
        s.userName = *name;
    if (const auto scrambled = value("密码"); scrambled && !scrambled->isEmpty())
        s.password = UnscrambleSettingText(*scrambled);
    return s;
}

} // namespace kestrel::telephony
