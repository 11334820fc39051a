/*
 * Moves the client's settings between INI files and plain structures, with one read and one write
 * per structure. Each read starts from a default-constructed structure, so a missing key leaves
 * the member's default in place. Passwords go through readPassword and writePassword, which keep
 * them scrambled in the file and clear in memory. A section or key name used in read must stay the
 * same in write, or a saved setting would not be found again. Both sides work only on the IniFile
 * passed in; loading and saving the file is up to the caller.
 */
#include "ClientConfig.h"

#include <TextScrambler.h>

namespace {

// Passwords stand scrambled in the files; an empty one stays empty.
QString readPassword(const IniFile& ini, const QString& section, const QString& key)
{
    const QString stored = ini.value(section, key);
    if (stored.isEmpty()) {
        return {};
    }
    return kestrel::UnscrambleSettingText(stored);
}

void writePassword(IniFile& ini, const QString& section, const QString& key, const QString& clear)
{
    // An empty password is stored as an empty value, not as a scrambled empty text, which is the
    // form readPassword returns as empty without unscrambling.
    ini.setValue(section, key, clear.isEmpty() ? QString() : kestrel::ScrambleSettingText(clear));
}

} // namespace

ClientConnectionSettings ClientConnectionSettings::read(const IniFile& ini)
{
    ClientConnectionSettings s;
    const QString c = section();
    s.server = ini.value(c, QStringLiteral("服务器"), s.server);
    s.port = ini.intValue(c, QStringLiteral("端口"), s.port);
    s.connectionKind = ini.value(c, QStringLiteral("连接方式"), s.connectionKind);
    s.useRelay = ini.boolValue(c, QStringLiteral("使用中转服务"), s.useRelay);
    s.relayServer = ini.value(c, QStringLiteral("中转服务器"), s.relayServer);
    s.relayPort = ini.intValue(c, QStringLiteral("中转端口"), s.relayPort);
    // No fallback is passed, because the member's default is empty as well.
    s.relayUser = ini.value(c, QStringLiteral("用户名"));
    s.relayPassword = readPassword(ini, c, QStringLiteral("密码"));
    s.useProxy = ini.boolValue(c, QStringLiteral("使用代理"), s.useProxy);
    s.proxyServer = ini.value(c, QStringLiteral("代理服务器"));
    s.proxyPort = ini.intValue(c, QStringLiteral("代理端口"), s.proxyPort);
    s.proxyUser = ini.value(c, QStringLiteral("代理用户名"));
    s.proxyPassword = readPassword(ini, c, QStringLiteral("代理密码"));
    s.salesOrderTemplate = ini.value(c, QStringLiteral("销售单模板"));

    const QString t = switchSection();
    s.ownExtension = ini.value(t, QStringLiteral("分机号码"), s.ownExtension);
    // Only "1" turns recording on. Blanks around it are ignored, so " 1 " counts, while "true" or
    // a missing key means off.
    s.useRecording =
        ini.value(t, QStringLiteral("使用录音"), QStringLiteral("0")).trimmed() == u"1";
    s.recordingServer = ini.value(t, QStringLiteral("录音服务器IP"), s.recordingServer);
    s.recordingUser = ini.value(t, QStringLiteral("录音用户名"), s.recordingUser);
    // readPassword has no fallback and would turn a missing key into an empty password, so the
    // default login is replaced only when the key exists.
    if (ini.contains(t, QStringLiteral("录音密码")))
        s.recordingPassword = readPassword(ini, t, QStringLiteral("录音密码"));
    return s;
}

void ClientConnectionSettings::write(IniFile& ini) const
{
    const QString c = section();
    ini.setValue(c, QStringLiteral("服务器"), server);
    ini.setIntValue(c, QStringLiteral("端口"), port);
    ini.setValue(c, QStringLiteral("连接方式"), connectionKind);
    ini.setBoolValue(c, QStringLiteral("使用中转服务"), useRelay);
    ini.setValue(c, QStringLiteral("中转服务器"), relayServer);
    // Our own key: written only when it says more than the default does.
    if (relayPort != ClientConnectionSettings().relayPort ||
        ini.contains(c, QStringLiteral("中转端口")))
        ini.setIntValue(c, QStringLiteral("中转端口"), relayPort);
    ini.setValue(c, QStringLiteral("用户名"), relayUser);
    writePassword(ini, c, QStringLiteral("密码"), relayPassword);
    ini.setBoolValue(c, QStringLiteral("使用代理"), useProxy);
    ini.setValue(c, QStringLiteral("代理服务器"), proxyServer);
    ini.setIntValue(c, QStringLiteral("代理端口"), proxyPort);
    ini.setValue(c, QStringLiteral("代理用户名"), proxyUser);
    writePassword(ini, c, QStringLiteral("代理密码"), proxyPassword);
    ini.setValue(c, QStringLiteral("销售单模板"), salesOrderTemplate);

    const QString t = switchSection();
    ini.setValue(t, QStringLiteral("分机号码"), ownExtension);
    // Written as text and not through setBoolValue, because read compares this key with "1".
    ini.setValue(t, QStringLiteral("使用录音"),
                 useRecording ? QStringLiteral("1") : QStringLiteral("0"));
    ini.setValue(t, QStringLiteral("录音服务器IP"), recordingServer);
    ini.setValue(t, QStringLiteral("录音用户名"), recordingUser);
    // A password equal to the default login is written out too, so from then on the file decides
    // and no longer the built-in default.
    writePassword(ini, t, QStringLiteral("录音密码"), recordingPassword);
}

LocalServerSettings LocalServerSettings::read(const IniFile& ini)
{
    LocalServerSettings s;
    const QString c = section();
    s.host = ini.value(c, QStringLiteral("数据库服务器IP"), s.host);
    s.databaseName = ini.value(c, QStringLiteral("数据库名"), s.databaseName);
    s.userName = ini.value(c, QStringLiteral("用户名"), s.userName);
    // This password has no default, so a missing key and an empty one give the same result.
    s.password = readPassword(ini, c, QStringLiteral("密码"));
    s.authentication = ini.value(c, QStringLiteral("身份验证"), s.authentication);
    s.port = ini.intValue(c, QStringLiteral("端口"), s.port);
    return s;
}

void LocalServerSettings::write(IniFile& ini) const
{
    const QString c = section();
    ini.setValue(c, QStringLiteral("数据库服务器IP"), host);
    ini.setValue(c, QStringLiteral("数据库名"), databaseName);
    ini.setValue(c, QStringLiteral("用户名"), userName);
    writePassword(ini, c, QStringLiteral("密码"), password);
    ini.setValue(c, QStringLiteral("身份验证"), authentication);
    ini.setIntValue(c, QStringLiteral("端口"), port);
}

UserInterfaceSettings UserInterfaceSettings::read(const IniFile& ini)
{
    UserInterfaceSettings s;
    const QString l = loginSection();
    s.uiType = ini.intValue(l, QStringLiteral("UIType"), s.uiType);
    // The text settings default to empty and need no fallback; only uiType starts with a value of
    // its own.
    s.themeFile = ini.value(l, QStringLiteral("ThemeFile"));
    s.lastUserName = ini.value(l, QStringLiteral("UserName"));
    s.lastDepartmentName = ini.value(l, QStringLiteral("DepartmentName"));
    // The hidden fields sit in the customer section while the other keys share the login section;
    // write has to keep the same split.
    s.hiddenCustomerFields = ini.value(customerSection(), QStringLiteral("隐藏字段"));
    return s;
}

void UserInterfaceSettings::write(IniFile& ini) const
{
    const QString l = loginSection();
    ini.setIntValue(l, QStringLiteral("UIType"), uiType);
    ini.setValue(l, QStringLiteral("ThemeFile"), themeFile);
    ini.setValue(l, QStringLiteral("UserName"), lastUserName);
    ini.setValue(l, QStringLiteral("DepartmentName"), lastDepartmentName);
    ini.setValue(customerSection(), QStringLiteral("隐藏字段"), hiddenCustomerFields);
}
