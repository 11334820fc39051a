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
    // The batches in order until the first refusal: how many were sent.
    int sendAll(const QStringList& batches, const QString& text);

private:
    ServiceAccounts& m_sms;
};
