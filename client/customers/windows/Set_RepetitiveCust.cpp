/*
 * Builds a dialog that tells the user which existing customer already has the telephone numbers
 * just entered and lets him go on or stop. The constructor reads everything it needs from the data
 * set, so the texts don't follow later changes to it. The answer is left in Confirmed, which
 * starts false and which SaveData() turns true.
 */
#include "Set_RepetitiveCust.h"

#include <CustomerRules.h>
#include <DataSet.h>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSet_RepetitiveCustForm::TSet_RepetitiveCustForm(const kestrel::DataSet& existing,
                                                 const QString& phones, QWidget* parent)
    : TT_SetForm(parent)
{
    setObjectName(QStringLiteral("Set_RepetitiveCustForm"));
    setWindowTitle(QStringLiteral("客户资料重复"));
    ActionCode = 1;
    okButton()->setText(QStringLiteral("继续添加"));
    cancelButton()->setText(QStringLiteral("取消添加"));
    // Decides for the whole window: without a row the message uses phones and the four lines below
    // stay blank.
    const bool shown = existing.isActive() && !existing.isEmpty();
    m_message = new QLabel(CustomerRules::duplicatePhonesText(
                               shown ? existing.text(u"Cust_Phone") : phones),
                           contentPanel());
    m_message->setWordWrap(true);
    auto* layout = new QVBoxLayout(contentPanel());
    layout->addWidget(m_message);
    auto* form = new QFormLayout;
    auto row = [&](const QString& label, const char* field) {
        auto* edit = new QLineEdit(shown ? existing.text(QString::fromLatin1(field)) : QString(),
                                   contentPanel());
        edit->setReadOnly(true);
        edit->setObjectName(QString::fromLatin1(field));
        form->addRow(label, edit);
    };
    row(QStringLiteral("客户名称"), "Cust_Name");
    row(QStringLiteral("地址"), "Cust_Address");
    row(QStringLiteral("电话"), "Cust_Phone");
    row(QStringLiteral("所属人员"), "User_Sale_Man_Name");
    layout->addLayout(form);
}

QString TSet_RepetitiveCustForm::messageText() const
{
    return m_message->text();
}
