/*
 * Decides at start-up how the client runs, and reads the feature switches from the server's
 * parameter string. The scan of the program directory feeds the run mode decision, whose run mode
 * and database kind are in turn meant as input for parsing the parameters. Failures are returned
 * as flags with a message, not thrown.
 */
#include "RunModeChoice.h"

#include <QDir>
#include <QFileInfo>

FilesBesideProgram FilesBesideProgram::scan(const QString& programDir)
{
    const QDir dir(programDir);
    auto has = [&dir](const char* name) {
        // A directory of the same name does not count as the file.
        return QFileInfo(dir.filePath(QString::fromLatin1(name))).isFile();
    };
    FilesBesideProgram files;
    files.clientCtrl = has("ClientCtrl.dll");
    files.userData = has("UserData.dll");
    files.configServer = has("Configserver.ini");
    files.configClient = has("ConfigClient.ini");
    return files;
}

QString RunModeChoice::missingLocalFilesMessage()
{
    return QStringLiteral("丢失文件\"UserData.dll\"或丢失文件\"Configserver.ini\"！");
}

QString RunModeChoice::missingFilesMessage()
{
    return QStringLiteral("丢失文件\"ClientCtrl.dll\"或丢失文件\"ConfigClient.ini\"！");
}

RunModeDecision RunModeChoice::DetermineRunMode(const FilesBesideProgram& files,
                                                const QString& connectionKind)
{
    RunModeDecision d;
    // ClientCtrl.dll settles on the local mode: if its database files are missing the decision
    // fails, even when ConfigClient.ini is present. UserData.dll wins over Configserver.ini.
    if (files.clientCtrl) {
        d.runMode = RunModeLocal;
        if (files.userData) {
            d.dbKind = DbKindFile;
            d.ok = true;
        } else if (files.configServer) {
            d.dbKind = DbKindServer;
            d.ok = true;
        } else {
            d.failureMessage = missingLocalFilesMessage();
        }
        return d;
    }
    if (files.configClient) {
        d.ok = true;
        d.readClientSettings = true;
        d.runMode = connectionKind.trimmed() == u"2" ? RunModeNetwork2 : RunModeNetwork;
        d.dbKind = DbKindServer; // replaced by the server's parameters
        return d;
    }
    d.failureMessage = missingFilesMessage();
    return d;
}

ServerParams ServerParams::parse(const QString& text, int runMode, int localDbKind)
{
    ServerParams p;
    const QString params = text.size() < 6 ? QStringLiteral("111111") : text;
    auto digit = [&](int position, int* out) {
        const QChar c = params.at(position - 1);
        // Compared with '0' to '9' because digitValue also accepts digits of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            p.ok = false;
            p.error = QStringLiteral("服务器参数“%1”的第%2位不是数字！").arg(params).arg(position);
            return false;
        }
        *out = c.digitValue();
        return true;
    };
    int telephony = 0;
    int finance = 0;
    int dbKind = 0;
    int clientType = 0;
    // Stops at the first bad position, leaving the switches at their defaults. Position 4 must be
    // a digit even in local mode, where its value is dropped. For "1031x2" in network mode:
    // telephony off, link 3, database kind 1, client type 2; position 5 is not read.
    if (!digit(2, &telephony) || !digit(3, &finance) || !digit(4, &dbKind) ||
        !digit(6, &clientType)) {
        return p;
    }
    p.telephonyOn = telephony >= 1;
    p.financeLinkKind = finance < 1 ? 0 : finance;
    p.dbKind = runMode == RunModeLocal ? localDbKind : dbKind;
    p.clientType = clientType;
    return p;
}
