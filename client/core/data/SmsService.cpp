/*
 * Cuts a message into pieces, posts each as a form and turns the decimal reply into a result or a
 * warning dialog. The three account calls share one path: check the enterprise code, post through
 * the relay if one is set or else over HTTP, parse the reply, and show the text of a refusal code.
 * A refusal ends in a false or 0 result, whereas a failed HTTP post or an unreadable reply
 * surfaces as ClientError.
 */
#include "SmsService.h"

#include "ClientDialogs.h"
#include "ClientError.h"

#include <DataOpsError.h>
#include <SmsAccountRelay.h>

#include <QRegularExpression>
#include <map>

namespace {

// A code missing from this table has no text, so warnFor stays silent for it and the user sees no
// dialog.
const std::map<int, const char*>& replyTexts()
{
    static const std::map<int, const char*> texts{
        {-1, "不能初始化SO!"},       {-2, "网络不通!"},         {-3, "一次发送的手机号码过多!"},
        {-4, "内容包含不合法文字!"}, {-5, "登录账户错误!"},     {-6, "通信数据传送!"},
        {-7, "没有进行参数初始化!"}, {-8, "扩展号码长度不对!"}, {-9, "手机号码不合!"},
        {-10, "号码太长!"},          {-11, "内容太长!"},        {-12, "内部错误!"},
        {-13, "余额不足!"},          {-14, "扩展号不正确!"},    {-50, "配置参数错误!"},
    };
    return texts;
}

constexpr int kSuccess = 1;

} // namespace

SmsService::SmsService(const QUrl& baseAddress, QObject* parent)
    : QObject(parent), m_base(baseAddress)
{
}

QUrl SmsService::passwordPage() const
{
    return kestrel::SmsAccountRelay::pageUrl(m_base, QStringLiteral("password"));
}

QUrl SmsService::balancePage() const
{
    return kestrel::SmsAccountRelay::pageUrl(m_base, QStringLiteral("balance"));
}

QStringList SmsService::cutPieces(const QString& content, int pieceLength)
{
    QStringList pieces;
    QString piece;
    int count = 0;
    // A surrogate pair is taken in one step and counted once, so a piece of 128 characters can
    // hold up to 256 UTF-16 units; an unpaired surrogate counts as one character. At the default
    // length, 300 plain characters give pieces of 128, 128 and 44.
    for (qsizetype i = 0; i < content.size(); ++i) {
        piece += content[i];
        if (content[i].isHighSurrogate() && i + 1 < content.size() &&
            content[i + 1].isLowSurrogate()) {
            piece += content[++i];
        }
        // The count is at least 1 here, so a pieceLength of 0 or less never matches and the whole
        // content comes back as one piece.
        if (++count == pieceLength) {
            pieces << piece;
            piece.clear();
            count = 0;
        }
    }
    if (!piece.isEmpty()) {
        pieces << piece;
    }
    return pieces;
}

QString SmsService::replyText(int code)
{
    const auto it = replyTexts().find(code);
    return it == replyTexts().end() ? QString() : QString::fromUtf8(it->second);
}

int SmsService::parseReply(const QByteArray& body)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = QString::fromUtf8(body).trimmed();
    // ok stays false when the pattern does not match and turns false when toInt overflows, so
    // "abc" and "99999999999" both raise ClientError, while "+1" followed by a line break is
    // trimmed and gives 1.
    bool ok = false;
    const int code = decimal.match(text).hasMatch() ? text.toInt(&ok) : 0;
    if (!ok) {
        throw ClientError(QStringLiteral("短信服务的应答不是有效的整数：'") + text +
                          QStringLiteral("'"));
    }
    return code;
}

QByteArray SmsService::formBody(const FormFields& fields)
{
    return kestrel::SmsAccountRelay::formBody(fields);
}

int SmsService::post(const QString& page, const FormFields& fields)
{
    // This branch lies outside the try block, so whatever the relay throws reaches the caller
    // unconverted; the base address and the timeout play no part in it.
    if (m_relay)
        return parseReply(m_relay(page, formBody(fields)));
    try {
        return parseReply(kestrel::SmsAccountRelay::httpPost(
            kestrel::SmsAccountRelay::pageUrl(m_base, page), formBody(fields), m_timeoutMs));
    } catch (const kestrel::DataOpsError& e) {
        throw ClientError(e.message());
    }
}

void SmsService::warnFor(int code)
{
    const QString text = replyText(code);
    if (!text.isEmpty()) {
        ClientDialogs::WarnDialog(text);
    }
}

bool SmsService::SendSms(const QString& eCode, const QString& userName, const QString& password,
                         const QString& mobiles, const QString& content)
{
    if (!CheckSmsEnterpriseCode(eCode)) {
        return false;
    }
    const QStringList pieces = cutPieces(content);
    if (pieces.isEmpty()) {
        throw ClientError(QStringLiteral("短信内容不能为空"));
    }
    int code = 0;
    for (const QString& piece : pieces) {
        code = post(QStringLiteral("send"), {{QStringLiteral("ECODE"), eCode},
                                             {QStringLiteral("USERNAME"), userName},
                                             {QStringLiteral("PASSWORD"), password},
                                             {QStringLiteral("EXTNO"), QString()},
                                             {QStringLiteral("MOBILE"), mobiles},
                                             {QStringLiteral("CONTENT"), piece},
                                             {QStringLiteral("SEQ"), QStringLiteral("1")}});
        // Pieces accepted before a refusal stay sent: if the second of three is refused, the first
        // has gone out, the third is not posted and the result is false.
        if (code != kSuccess) {
            break;
        }
    }
    if (code == kSuccess) {
        return true;
    }
    warnFor(code);
    return false;
}

bool SmsService::ChangeSmsPassword(const QString& eCode, const QString& userName,
                                   const QString& password, const QString& newPassword)
{
    if (!CheckSmsEnterpriseCode(eCode)) {
        return false;
    }
    const int code =
        post(QStringLiteral("password"), {{QStringLiteral("ECODE"), eCode},
                                          {QStringLiteral("USERNAME"), userName},
                                          {QStringLiteral("PASSWORD"), password},
                                          {QStringLiteral("NEWPASSWORD"), newPassword}});
    if (code == kSuccess) {
        ClientDialogs::MessageDialog(QStringLiteral("修改密码成功"));
        return true;
    }
    warnFor(code);
    return false;
}

int SmsService::GetSmsBalance(const QString& eCode, const QString& userName,
                              const QString& password)
{
    if (!CheckSmsEnterpriseCode(eCode)) {
        return 0;
    }
    const int code = post(QStringLiteral("balance"), {{QStringLiteral("ECODE"), eCode},
                                                      {QStringLiteral("USERNAME"), userName},
                                                      {QStringLiteral("PASSWORD"), password}});
    // The reply is balance and error code in one: a positive number is the balance, so 1 means a
    // balance of 1 here and not kSuccess. Zero and negative replies both return 0.
    if (code > 0) {
        return code;
    }
    warnFor(code);
    return 0;
}

bool SmsService::CheckSmsEnterpriseCode(const QString& code)
{
    if (code.isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("企业代码不能为空"));
        return false;
    }
    return true;
}

bool SmsService::CheckFaxAccount(const QString& account)
{
    if (account.isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("帐号不能为空"));
        return false;
    }
    return true;
}
