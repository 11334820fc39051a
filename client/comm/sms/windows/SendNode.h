#pragma once

#include "ServiceAccounts.h"
#include "T_Set.h"

class QPlainTextEdit;

// "发送短信": one text to the mobile numbers of the number memo, in batches of 100,
// through the company's SMS account; every batch sent is logged. All the work is the
// check step, so a refusal keeps the dialog open with what is left to send.
class TSendNodeForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSendNodeForm(TDM_ClientForm* client, QWidget* parent = nullptr);

    // The opener of the customer windows and of the SMS manager: numbers one a line.
    static void ShowSendNode(TDM_ClientForm* client, const QString& numbers,
                             QWidget* parent = nullptr);
    void SetNumbers(const QString& numbers);

    QPlainTextEdit* numberMemo() const { return m_numbers; }
    QPlainTextEdit* contentMemo() const { return m_content; }
    // The batches of the memo's numbers (after the filter), joined by ",".
    QStringList SplitBatches() const;
    bool SendBatch(const QString& text, const QString& batch);

protected:
    bool CheckData() override;

private:
    QStringList memoLines() const;

    ServiceAccounts m_sms;
    QPlainTextEdit* m_numbers = nullptr;
    QPlainTextEdit* m_content = nullptr;
};
