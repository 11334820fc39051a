/*
 * Checks a user's password against the data service the client has and reports the outcome without
 * showing a dialog. A LocalDataService is checked through its database; with another service a
 * login is attempted, and an exception becomes Refused or Failed. The result starts as Failed, so
 * an early return does not read as a match.
 */
#include "ClientPasswordCheck.h"

#include "ClientError.h"
#include "DM_Client.h"
#include "DM_Server.h"
#include "LocalDataService.h"

ClientPasswordCheck ClientPasswordCheck::run(TDM_ClientForm& client, const QString& userName,
                                             const QString& userId, const QString& password)
{
    ClientPasswordCheck result;
    DataService* service = client.dataService();
    if (!service) {
        result.message = QStringLiteral("无法校验密码：没有可用的数据服务！");
        return result;
    }
    if (auto* local = dynamic_cast<LocalDataService*>(service)) {
        result.local = true;
        QSqlDatabase db = local->database();
        result.localResult = AccountPassword::check(db, userId, password, &result.message);
        // Ok and Failed map one to one; the other database answers, such as a mismatch, become
        // Refused, while localResult keeps the exact reason.
        result.outcome = result.localResult == AccountPassword::Check::Ok       ? Outcome::Ok
                         : result.localResult == AccountPassword::Check::Failed ? Outcome::Failed
                                                                                : Outcome::Refused;
        return result;
    }
    try {
        service->login(userName, client.OwnExtension, userId, password);
        result.outcome = Outcome::Ok;
    } catch (...) {
        result.message = ClientError::textOf(std::current_exception());
        // A lost connection is no answer about the password.
        auto* server = dynamic_cast<TDM_ServerForm*>(service);
        result.outcome = server && !server->connected() ? Outcome::Failed : Outcome::Refused;
    }
    return result;
}
