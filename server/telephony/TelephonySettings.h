#pragma once

#include <QHostAddress>
#include <QMap>
#include <QString>

namespace kestrel::telephony {

// The switch section of ConfigServer.ini and the ports of the datagram service.
struct TelephonySettings
{
    static const QString kSection;         // Ordx交换机配置
    static const QString kDefaultUserName; // the switch's factory login name
    static constexpr int kDefaultSwitchPort = 5003;
    static constexpr quint16 kDefaultNoticePort = 8848;
    static constexpr quint16 kDefaultCommandPort = 8849;

    // Telephony runs only when the settings hold the switch section.
    bool enabled = false;
    QString switchHost;
    int switchPort = kDefaultSwitchPort;
    QString userName = kDefaultUserName;
    // Unscrambled; never logged.
    QString password;

    // Where the clients listen and where the command service listens. Configurable so
    // that tests (and a second server on one machine) can pick other ports.
    quint16 noticePort = kDefaultNoticePort;
    quint16 commandPort = kDefaultCommandPort;
    QHostAddress commandBindAddress = QHostAddress(QHostAddress::AnyIPv4);
};

// Reads the switch section from ConfigServer.ini values keyed "section/key" (as QSettings
// lists them). The password is stored scrambled under the settings key. sectionPresent
// tells that the file has the section even when it holds no key (which turns telephony on
// with the defaults).
TelephonySettings readTelephonySettings(const QMap<QString, QString>& ini, bool sectionPresent);

} // namespace kestrel::telephony
