#pragma once

#include "SmsAccountRelay.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace kestrel {

class WriteRules;

// The network fax server reached with the company's fax account (the Node_Users row of
// type "Fax") through FaxGate: the account's name and stored password are filled in on
// this side, so the password never travels to a client; the server's address comes from
// this side's setting. Every request opens its own connection and closes it at once, so a
// failed attempt leaves nothing open and the next one logs in anew.
class FaxAccountRelay
{
public:
    using FormFields = SmsAccountRelay::FormFields;
    static constexpr int kDefaultPort = 1557;

    // serverAddress: "host" or "host:port".
    FaxAccountRelay(QSqlDatabase db, const WriteRules* rules, QString callerId,
                    QString serverAddress);

    // page "login": logs in and out again; "send": fields TIFF (the fax file, base64),
    // NUMBERS (one a line, in order) and PRIORITY (1 or 2) go out as one job. Both need
    // the right rotFaxSend. Returns FaxGate's code as decimal text: 0 done, the first
    // failing step's negative code otherwise. Raises DataOpsError when the page is unknown,
    // the caller lacks the right, no account or no address is set.
    QByteArray post(const QString& page, const FormFields& fields);

    // "host:port" split; the port defaults to kDefaultPort.
    static QPair<QString, int> splitAddress(const QString& address);

private:
    struct Account
    {
        QString user;
        QString password;
    };
    Account account();
    int send(const Account& account, const FormFields& fields);

    QSqlDatabase m_db;
    const WriteRules* m_rules;
    QString m_callerId;
    QString m_address;
};

} // namespace kestrel
