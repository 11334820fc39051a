/*
 * Shows a given text in a single memo and, on save, copies the memo into a member, so the caller
 * can read the result once the dialog has closed.
 */
#include "Set_MailList.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TSet_MailListForm::TSet_MailListForm(const QString& caption, const QString& text, QWidget* parent)
    : TT_SetForm(parent), m_memo(new QPlainTextEdit(contentPanel()))
{
    setObjectName(QStringLiteral("Set_MailListForm"));
    setWindowTitle(caption);
    ActionCode = 1;
    m_memo->setPlainText(text);
    // Wrapping is off, so one visible line is one entry.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(contentPanel());
    layout->addWidget(m_memo);
    resize(360, 320);
}

void TSet_MailListForm::SaveData()
{
    m_saved = m_memo->toPlainText();
    m_isSaved = true;
}
