#pragma once

#include <QString>
#include <QStringList>

class ServiceAccounts;

// Sending one text to batches of mobile numbers through the company's SMS account, each
// accepted batch logged in the SMS log.
class SmsSending
{
public:
    explicit SmsSending(ServiceAccounts& sms) : m_sms(sms) {}

    // Posts the text to the batch's numbers (joined by ","); true when the service took
    // every piece, and then the batch is logged. A refusal is shown by the service
    // itself; a service that cannot be reached raises ClientError.
    bool SendBatch(const QString& text, const QString& batch);

    struct Outcome
    {
        int sent = 0;  // batches the service took, in order from the first
        QString error; // why sending stopped when the service could not be reached (or the
                       // log not written); empty after a refusal, which the service shows
    };
    // The batches in order until the first refusal or failure. A batch the service took
    // counts as sent even when its log row could not be written.
    Outcome sendAll(const QStringList& batches, const QString& text);

private:
    bool post(const QString& text, const QString& batch);
    void log(const QString& text, const QString& batch);

    ServiceAccounts& m_sms;
};
