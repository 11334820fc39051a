#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QUrl>

namespace kestrel {

class WriteRules;

// The form posts to the outside SMS web service made with the company's SMS account (the
// Node_Users row of type "Node"). The caller's fields go out with the account's enterprise
// code, name and stored password filled in on this side, so the password never travels to
// a client; the page addresses come from this side's setting, never from the caller. A
// password change that the service accepts stores the new password.
class SmsAccountRelay
{
public:
    using FormFields = QList<QPair<QString, QString>>;
    static constexpr int kDefaultTimeoutMs = 30000;

    // rules: whose rights decide (the administrator holds all); callerId: the logged-in
    // user's key.
    SmsAccountRelay(QSqlDatabase db, const WriteRules* rules, QString callerId, QUrl serviceBase);
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // page: "send" (fields MOBILE, CONTENT; right rotNodeSend), "balance" (none; rotNode) or
    // "password" (PASSWORD, the old one the user typed, and NEWPASSWORD; rotNode). Returns
    // the service's reply body. Raises DataOpsError when the page is unknown, the caller
    // lacks the right, no account is set, no address is set or the service cannot be
    // reached.
    QByteArray post(const QString& page, const FormFields& fields);

    // The address of a page beside the service's base address (the send page).
    static QUrl pageUrl(const QUrl& base, const QString& page);
    // application/x-www-form-urlencoded, fields in the given order, UTF-8.
    static QByteArray formBody(const FormFields& fields);
    static FormFields parseForm(const QByteArray& body);
    // One form post, waiting in a local event loop; raises DataOpsError on a network
    // failure (the reason in the message).
    static QByteArray httpPost(const QUrl& url, const QByteArray& body, int timeoutMs);

private:
    struct Account
    {
        QString user;
        QString code;
        QString password;
    };
    Account account();
    void requireRight(const QString& rightClass);
    void storePassword(const QString& user, const QString& password);

    QSqlDatabase m_db;
    const WriteRules* m_rules;
    QString m_callerId;
    QUrl m_base;
    int m_timeoutMs = kDefaultTimeoutMs;
};

} // namespace kestrel
