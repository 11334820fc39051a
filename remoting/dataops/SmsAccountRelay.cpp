/*
 * Sends requests to the SMS web service under the company's account and returns the raw reply.
 * post() is the entry: for a known page it first checks the caller's right, then reads the account
 * row, builds the form and hands it to httpPost(). A password change has one more step, storing
 * the new password encrypted once the service has accepted it. Failures along the way leave as
 * DataOpsError, so a returned value is what the service answered, which may itself be a refusal.
 */
#include "SmsAccountRelay.h"

#include "DataOpsError.h"
#include "DataOpsLog.h"
#include "WriteGuard.h"
#include "WriteRules.h"

#include <DatabaseErrorText.h>
#include <SqlStatement.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlError>
#include <QUrlQuery>

namespace kestrel {

namespace {
// The bit asked for with both SMS right classes, the same one TableRights gives to a right written
// without a kind.
constexpr int kSmsSystemRight = 16;

// The first field of that name wins, whatever its letter case. A missing field gives an empty
// string, so it still goes out, as an empty value.
QString formField(const SmsAccountRelay::FormFields& fields, const char* name)
{
    for (const auto& [key, value] : fields)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    return {};
}
} // namespace

// rules is kept as a plain pointer and must outlive the relay. It may be null; requireRight() then
// refuses every request.
SmsAccountRelay::SmsAccountRelay(QSqlDatabase db, const WriteRules* rules, QString callerId,
                                 QUrl serviceBase)
    : m_db(std::move(db)), m_rules(rules), m_callerId(std::move(callerId)),
      m_base(std::move(serviceBase))
{
}

QUrl SmsAccountRelay::pageUrl(const QUrl& base, const QString& page)
{
    // resolved() replaces the last part of the base path: "/sms/Send.asp" becomes
    // "/sms/Account.asp", while a base of "/sms" would give "/Account.asp". The setting therefore
    // has to name the send page itself or end in a slash.
    if (page == u"balance")
        return base.resolved(QUrl(QStringLiteral("Account.asp")));
    if (page == u"password")
        return base.resolved(QUrl(QStringLiteral("Updatepassword.asp")));
    return base;
}

QByteArray SmsAccountRelay::formBody(const FormFields& fields)
{
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // Keys and values are encoded separately, so "&" and "=" inside a value cannot be taken
        // for separators. A blank becomes %20 and a plus sign %2B.
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

SmsAccountRelay::FormFields SmsAccountRelay::parseForm(const QByteArray& body)
{
    FormFields fields;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" divides a pair, and decoding comes after the splitting, so encoded
        // separators stay in the value. "A=1=2&B" gives A with "1=2" and B with an empty value.
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        fields.append({QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value)});
    }
    return fields;
}

QByteArray SmsAccountRelay::httpPost(const QUrl& url, const QByteArray& body, int timeoutMs)
{
    // An empty setting is an invalid URL and ends here, before any connection is tried.
    if (!url.isValid() || url.isRelative())
        throw DataOpsError(QStringLiteral("没有设置短信服务的地址！"));
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // A transfer that stalls this long is aborted, which also emits finished; without it the loop
    // below might never end.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = network.post(request, body);
    // Timers and socket events are still handled while this loop runs, so other slots of the
    // thread can run before httpPost() returns.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The caller waits for the answer as for any service call; user input waits too.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Body, error code and text are copied out first because the reply is deleted before they are
    // used.
    const QByteArray answer = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    delete reply;
    if (error != QNetworkReply::NoError) {
        // Logs the address and the reason but not the form, which carries the account's password.
        qCWarning(lcDataOps) << "SMS service" << url.toDisplayString() << "failed:" << errorText;
        throw DataOpsError(QStringLiteral("无法连接短信服务：") + errorText);
    }
    return answer;
}

QString SmsAccountRelay::openPassword(const MailPasswordCipher& cipher, const QString& stored)
{
    QString password;
    QString error;
    if (!cipher.decrypt(stored, &password, &error))
        throw DataOpsError(error + QStringLiteral("，请由系统管理员检查密码密钥（kestrel-admin "
                                                  "mail-key）"));
    return password;
}

void SmsAccountRelay::requireRight(const QString& rightClass)
{
    // Without rules or a caller there is nobody to check, so the answer is the same refusal as for
    // a missing right.
    if (!m_rules || m_callerId.isEmpty())
        throw DataOpsError(QStringLiteral("您没有使用该功能的权限，请与系统管理员联系！"));
    WriteGuard guard(*m_rules, m_db, m_callerId);
    if (!guard.holds({rightClass, kSmsSystemRight}))
        throw DataOpsError(QStringLiteral("您没有使用该功能的权限，请与系统管理员联系！"));
}

SmsAccountRelay::Account SmsAccountRelay::account()
{
    SqlStatement query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select Node_User, Node_Code, Node_Password from Node_Users "
                                   "where Node_Type = 'Node' order by Node_User")))
        throw DataOpsError(DatabaseErrorText::of(query.lastError()));
    // With several rows of this type, the first by Node_User is the account used.
    if (!query.next())
        throw DataOpsError(QStringLiteral("请在短信管理中设置您的帐户"));
    // The order must follow both the select list and the members of Account: user, code, password.
    return {query.value(0).toString(), query.value(1).toString(),
            openPassword(m_cipher, query.value(2).toString())};
}

void SmsAccountRelay::storePassword(const QString& user, const QString& password)
{
    // Runs after the service has taken the new password, so an error raised here means that the
    // service already uses it while the row still holds the old one.
    QString stored;
    QString error;
    if (!m_cipher.encrypt(password, &stored, &error))
        throw DataOpsError(QStringLiteral("新密码已被短信服务接受，但无法保存：") + error);
    SqlStatement query(m_db);
    query.prepare(QStringLiteral("update Node_Users set Node_Password = ? where Node_User = ? "
                                 "and Node_Type = 'Node'"));
    query.addBindValue(stored);
    query.addBindValue(user);
    if (!query.exec())
        throw DataOpsError(DatabaseErrorText::of(query.lastError()));
}

QByteArray SmsAccountRelay::post(const QString& page, const FormFields& fields)
{
    FormFields form;
    if (page == u"send") {
        // The right is checked before account(), so a caller without it never causes the stored
        // password to be decrypted. Of the caller's fields only MOBILE and CONTENT are passed on.
        requireRight(QStringLiteral("rotNodeSend"));
        const Account a = account();
        form = {{QStringLiteral("ECODE"), a.code},
                {QStringLiteral("USERNAME"), a.user},
                {QStringLiteral("PASSWORD"), a.password},
                {QStringLiteral("EXTNO"), QString()},
                {QStringLiteral("MOBILE"), formField(fields, "MOBILE")},
                {QStringLiteral("CONTENT"), formField(fields, "CONTENT")},
                {QStringLiteral("SEQ"), QStringLiteral("1")}};
    } else if (page == u"balance") {
        requireRight(QStringLiteral("rotNode"));
        const Account a = account();
        form = {{QStringLiteral("ECODE"), a.code},
                {QStringLiteral("USERNAME"), a.user},
                {QStringLiteral("PASSWORD"), a.password}};
    } else if (page == u"password") {
        requireRight(QStringLiteral("rotNode"));
        const Account a = account();
        // Checked first: the service must not take a password that cannot be stored here.
        if (!m_cipher.hasKey())
            throw DataOpsError(QStringLiteral("没有密码加密的密钥，无法保存密码，请由系统管理员用 "
                                              "kestrel-admin mail-key 建立"));
        // The old password as the user typed it: the service checks it.
        form = {{QStringLiteral("ECODE"), a.code},
                {QStringLiteral("USERNAME"), a.user},
                {QStringLiteral("PASSWORD"), formField(fields, "PASSWORD")},
                {QStringLiteral("NEWPASSWORD"), formField(fields, "NEWPASSWORD")}};
        const QByteArray answer = httpPost(pageUrl(m_base, page), formBody(form), m_timeoutMs);
        // Only the reply "1", blanks around it ignored, counts as accepted. With any other reply
        // the stored password stays, and the caller gets the text to judge.
        if (answer.trimmed() == "1")
            storePassword(a.user, formField(fields, "NEWPASSWORD"));
        return answer;
    } else {
        throw DataOpsError(QStringLiteral("未知的短信服务请求：") + page);
    }
    // Reached for "send" and "balance" only; the other branches have returned or raised.
    return httpPost(pageUrl(m_base, page), formBody(form), m_timeoutMs);
}

} // namespace kestrel
