#pragma once

#include <T_Set.h>

class QPlainTextEdit;

// The list editor: one memo of addresses, one a line. Used for the composer's mass list
// ("编辑群发列表") and for the failed lines after sending ("邮件发送失败列表", OK "重 发").
// Its save step keeps the text for the caller, which puts it into the mass list.
class TSet_MailListForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_MailListForm(const QString& caption, const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* memo() const { return m_memo; }
    // The memo text as saved by OK; empty until then.
    QString savedText() const { return m_saved; }
    bool saved() const { return m_isSaved; }

    void SaveData() override;

private:
    QPlainTextEdit* m_memo;
    QString m_saved;
    bool m_isSaved = false;
};
