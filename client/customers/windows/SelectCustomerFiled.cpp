/*
 * Lets the user choose which customer columns are shown and stores the choice in the user
 * settings. The constructor turns the stored hidden columns into unselected rows, and SaveData()
 * turns the rows back into that text. Both directions go by row position, so the list must keep
 * the order of customerGridFields().
 */
#include "SelectCustomerFiled.h"

#include <ClientConfig.h>
#include <ClientDialogs.h>
#include <ClientError.h>
#include <CustomerRules.h>
#include <DM_Client.h>

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace R = CustomerRules;

TSelectCustomerField::TSelectCustomerField(TDM_ClientForm& client, QWidget* parent)
    : TT_SetForm(parent), m_client(client)
{
    setObjectName(QStringLiteral("SelectCustomerField"));
    setWindowTitle(QStringLiteral("设置显示字段"));
    ActionCode = 1;
    auto* layout = new QVBoxLayout(contentPanel());
    layout->addWidget(new QLabel(QStringLiteral("    字段列表"), contentPanel()));
    m_list = new QListWidget(contentPanel());
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const QString& field : R::customerGridFields())
        m_list->addItem(client.fieldCaption(field));
    layout->addWidget(m_list, 1);
    // Everything starts selected and the hidden ones are then taken out, so with nothing stored
    // all columns count as shown.
    m_list->selectAll();
    const QString hidden = UserInterfaceSettings::read(client.UserSettings).hiddenCustomerFields;
    for (const QString& entry : R::hiddenColumnEntries(hidden))
        m_list->item(R::hiddenColumnIndex(entry))->setSelected(false);
    resize(300, 520);
}

bool TSelectCustomerField::CheckData()
{
    // At least one column has to stay visible.
    if (m_list->selectedItems().isEmpty()) {
        ClientDialogs::MessageDialog(QStringLiteral("请选择显示字段!"));
        return false;
    }
    return true;
}

void TSelectCustomerField::SaveData()
{
    QList<bool> chosen;
    // One flag per row in list order, true for shown: with the second of three rows unselected
    // this gives true, false, true.
    for (int i = 0; i < m_list->count(); ++i)
        chosen << m_list->item(i)->isSelected();
    m_client.UserSettings.setValue(UserInterfaceSettings::customerSection(),
                                   QStringLiteral("隐藏字段"), R::hiddenColumnsText(chosen));
    QString error;
    // A failed save is raised as an error instead of passing as done.
    if (!m_client.UserSettings.save(&error))
        throw ClientError(error);
}
