#pragma once

#include "IniFile.h"

#include <QString>

// The client's three settings files beside the program, with their section and key names
// as the files carry them. Passwords are kept scrambled with the settings key in the files
// and in the clear only in these structures.

// ConfigClient.ini: how the networked client reaches the application server.
struct ClientConnectionSettings
{
    static QString fileName() { return QStringLiteral("ConfigClient.ini"); }
    static QString section() { return QStringLiteral("客户端配置"); }
    static QString switchSection() { return QStringLiteral("Ordx交换机配置"); }

    QString server = QStringLiteral("127.0.0.1");
    int port = 13008;
    QString connectionKind = QStringLiteral("0"); // "2": run mode 2, anything else 1
    bool useRelay = false;
    QString relayServer = QStringLiteral("127.0.0.1");
    QString relayUser;
    QString relayPassword;
    int relayPort = 8080; // "中转端口"; a key of our own, the relay's usual port by default
    bool useProxy = false;
    QString proxyServer;
    int proxyPort = 808;
    QString proxyUser;
    QString proxyPassword;
    QString salesOrderTemplate;

    QString ownExtension = QStringLiteral("101");
    bool useRecording = false;
    QString recordingServer = QStringLiteral("127.0.0.1");
    // The recording server's login; a key that is absent gives the account the recording
    // server is delivered with (one text for the name and the password), an empty key an
    // empty text.
    static inline const QString kDefaultRecordingLogin = QStringLiteral("qelvo");
    QString recordingUser = kDefaultRecordingLogin;
    QString recordingPassword = kDefaultRecordingLogin;

    // Missing keys keep the defaults above.
    static ClientConnectionSettings read(const IniFile& ini);
    void write(IniFile& ini) const;

    // 2 when "连接方式" is "2", else 1.
    int runMode() const { return connectionKind.trimmed() == u"2" ? 2 : 1; }
};

// Configserver.ini: the local PostgreSQL database of the local run mode.
struct LocalServerSettings
{
    static QString fileName() { return QStringLiteral("Configserver.ini"); }
    static QString section() { return QStringLiteral("服务器配置"); }

    QString host = QStringLiteral("127.0.0.1");
    QString databaseName = QStringLiteral("sales");
    QString userName = QStringLiteral("sa");
    QString password;
    QString authentication = QStringLiteral("0"); // "0": user and password; else the system's login
    int port = 5432; // "端口"; a key of our own, the database's usual port by default

    bool usesPasswordLogin() const { return authentication.trimmed() == u"0"; }

    static LocalServerSettings read(const IniFile& ini);
    void write(IniFile& ini) const;
};

// UserCtrl.dll: the user-interface settings of this machine (an INI file despite its name).
struct UserInterfaceSettings
{
    static QString fileName() { return QStringLiteral("UserCtrl.dll"); }
    static QString loginSection() { return QStringLiteral("LoginForm"); }
    static QString customerSection() { return QStringLiteral("客户管理"); }

    int uiType = 1;
    QString themeFile;
    QString lastUserName;
    QString lastDepartmentName;
    QString hiddenCustomerFields; // comma-separated

    static UserInterfaceSettings read(const IniFile& ini);
    void write(IniFile& ini) const;
};
