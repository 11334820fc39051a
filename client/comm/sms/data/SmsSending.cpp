/*
 * Sends one text to number batches through the account's SMS service and writes a log row after
 * each accepted batch. SendBatch handles one batch and lets errors through to its caller; sendAll
 * stops at the first problem and returns it with the count so far.
 */
#include "SmsSending.h"

#include "ClientError.h"
#include "DM_Client.h"
#include "ServiceAccounts.h"
#include "SmsService.h"

bool SmsSending::post(const QString& text, const QString& batch)
{
    TDM_ClientForm& client = m_sms.client();
    // The password is filled in by the data side, which alone keeps it.
    return client.smsService().SendSms(m_sms.enterpriseCode(), m_sms.accountName(), QString(),
                                       batch, text);
}

void SmsSending::log(const QString& text, const QString& batch)
{
    // The count is the commas plus one: "a,b,c" has two commas and gives 3. An empty batch would
    // give 1, so callers must pass at least one number.
    m_sms.logSend(batch, text, int(batch.count(QLatin1Char(','))) + 1);
}

bool SmsSending::SendBatch(const QString& text, const QString& batch)
{
    if (!post(text, batch))
        return false;
    log(text, batch);
    return true;
}

SmsSending::Outcome SmsSending::sendAll(const QStringList& batches, const QString& text)
{
    Outcome outcome;
    for (const QString& batch : batches) {
        try {
            // With three batches and the second refused, sent is 1 and error stays empty.
            if (!post(text, batch))
                return outcome;
            ++outcome.sent;
            log(text, batch);
        } catch (...) {
            outcome.error = ClientError::textOf(std::current_exception());
            return outcome;
        }
    }
    return outcome;
}
