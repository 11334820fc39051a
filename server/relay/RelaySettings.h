#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace kestrel {

// ConfigServer.ini [IP服务] as the tunnel uses it. Passwords are held unscrambled, in memory only.
struct RelaySettings
{
    static const QString kSection; // IP服务
    static constexpr int kRelayPort = 8080;

    bool enabled = false; // 是否使用中转: start the tunnel at start-up
    QString relayHost;    // 中转服务器
    int relayPort = kRelayPort;
    QString user;           // 用户名
    QString password;       // 密码 (stored scrambled)
    bool proxyUsed = false; // 是否使用代理
    QString proxyHost;      // 代理服务器
    int proxyPort = 808;    // 端口
    QString proxyUser;      // 代理用户名
    QString proxyPassword;  // 代理密码 (stored scrambled)

    // From the section's key=value pairs (missing keys take their defaults).
    static RelaySettings fromSection(const QHash<QString, QString>& values);
    // From a lookup of the section's keys (an empty text for a missing key).
    static RelaySettings fromLookup(const std::function<QString(const QString& key)>& value);
};

} // namespace kestrel
