#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QUrl>

#include <functional>

// The outside SMS web service: HTTP form posts whose reply body is a decimal code.
// Calls block until the reply arrives (user input waits meanwhile) like every other
// service call of the client; failures to reach the service raise ClientError.
class SmsService : public QObject
{
    Q_OBJECT

public:
    static constexpr int PieceLength = 128;
    static constexpr int DefaultTimeoutMs = 30000;

    explicit SmsService(const QUrl& baseAddress = QUrl(), QObject* parent = nullptr);

    // The service's base address, a setting of the installation; sending posts to it, the
    // other pages lie beside it.
    void setBaseAddress(const QUrl& baseAddress) { m_base = baseAddress; }
    QUrl baseAddress() const { return m_base; }
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // Where the posts go instead of straight to the service: the data side, which fills in
    // the company account's code, name and password itself (page "send", "balance" or
    // "password"; the form-encoded fields; the reply body). The account arguments of the
    // calls below are then only the client's view of the account; its password is empty.
    using Relay = std::function<QByteArray(const QString& page, const QByteArray& fields)>;
    void setRelay(Relay relay) { m_relay = std::move(relay); }
    bool hasRelay() const { return bool(m_relay); }

    // Sends Content in pieces of 128 characters, one post each, stopping at the first
    // refusal. True when every piece was accepted.
    bool SendSms(const QString& eCode, const QString& userName, const QString& password,
                 const QString& mobiles, const QString& content);
    bool ChangeSmsPassword(const QString& eCode, const QString& userName, const QString& password,
                           const QString& newPassword);
    // The balance, 0 on failure.
    int GetSmsBalance(const QString& eCode, const QString& userName, const QString& password);

    // Entry checks of the account dialogs; an empty entry is told in the information
    // dialog.
    static bool CheckSmsEnterpriseCode(const QString& code);
    static bool CheckFaxAccount(const QString& account);

    // Content cut into pieces of at most pieceLength characters (a character outside the
    // basic plane counts once and is never split).
    static QStringList cutPieces(const QString& content, int pieceLength = PieceLength);
    // The warning of a reply code; empty for success and for codes without a message.
    static QString replyText(int code);
    // The reply body as a decimal integer; anything else raises ClientError.
    static int parseReply(const QByteArray& body);
    using FormFields = QList<QPair<QString, QString>>;
    // application/x-www-form-urlencoded, fields in the given order, UTF-8.
    static QByteArray formBody(const FormFields& fields);

    QUrl sendPage() const { return m_base; }
    QUrl passwordPage() const;
    QUrl balancePage() const;

private:
    int post(const QString& page, const FormFields& fields);
    static void warnFor(int code);

    QUrl m_base;
    int m_timeoutMs = DefaultTimeoutMs;
    Relay m_relay;
};
