#include "SmsSending.h"

#include "DM_Client.h"
#include "ServiceAccounts.h"
#include "SmsService.h"

bool SmsSending::SendBatch(const QString& text, const QString& batch)
{
    TDM_ClientForm& client = m_sms.client();
    // The password is filled in by the data side, which alone keeps it.
    if (!client.smsService().SendSms(m_sms.enterpriseCode(), m_sms.accountName(), QString(), batch,
                                     text))
        return false;
    m_sms.logSend(batch, text, int(batch.count(QLatin1Char(','))) + 1);
    return true;
}

int SmsSending::sendAll(const QStringList& batches, const QString& text)
{
    int sent = 0;
    for (const QString& batch : batches) {
        if (!SendBatch(text, batch))
            break;
        ++sent;
    }
    return sent;
}
