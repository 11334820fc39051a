#pragma once

#include <QString>

class TDM_ClientForm;

// Where the sales order's print template is kept: "销售单模板" of "客户端配置" in the
// client configuration file when networked, in the user's settings file (UserCtrl.dll) in
// the local run mode, which never loads the configuration file.
class OrderPrintSetup
{
public:
    static QString section() { return QStringLiteral("客户端配置"); }
    static QString key() { return QStringLiteral("销售单模板"); }
    static QString templatePath(TDM_ClientForm& client);
    static bool setTemplatePath(TDM_ClientForm& client, const QString& path, QString* error);
    // The folder the designer saves into: "tmp" beside the program.
    static QString saveFolder(TDM_ClientForm& client);
};
