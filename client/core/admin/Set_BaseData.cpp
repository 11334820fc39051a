#include "Set_BaseData.h"

#include "BaseDataStore.h"
#include "ClientDialogs.h"
#include "DM_Client.h"

#include <DataSet.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using kestrel::DataSet;

TSet_BaseDataForm::TSet_BaseDataForm(BaseDataStore& store, const BaseDataTable& table,
                                     int actionCode, QWidget* parent)
    : TT_SetForm(parent), m_store(store), m_table(table)
{
    setObjectName(QStringLiteral("Set_BaseDataForm"));
    ActionCode = actionCode;
    m_nameLabel = new QLabel(nameLabelText() + QStringLiteral("："), contentPanel());
    m_memoLabel =
        new QLabel(m_store.fieldCaption(m_table.memoField) + QStringLiteral("："), contentPanel());
    m_name = new QLineEdit(contentPanel());
    m_name->setObjectName(QStringLiteral("suiEdit1"));
    m_memo = new QPlainTextEdit(contentPanel());
    m_memo->setObjectName(QStringLiteral("suiMemo1"));
    auto* grid = new QGridLayout(contentPanel());
    grid->setHorizontalSpacing(15); // the edits sit 15 pixels right of their labels
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_memoLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_memo, 1, 1);
    resize(380, 240);
}

DataSet& TSet_BaseDataForm::dataSet() const
{
    return *m_store.dataSet(m_table);
}

QString TSet_BaseDataForm::nameLabelText() const
{
    return m_store.fieldCaption(m_table.nameField);
}

void TSet_BaseDataForm::FormShow()
{
    TT_SetForm::FormShow();
    if (m_prepared) {
        return;
    }
    m_prepared = true;
    DataSet& ds = dataSet();
    const QString caption = m_store.tableCaption(m_table.table);
    if (ActionCode == SetFormProtocol::ActionEdit) {
        setWindowTitle(QStringLiteral("编辑") + caption);
        m_name->setText(ds.text(m_table.nameField));
        m_memo->setPlainText(ds.text(m_table.memoField));
        m_key = ds.text(m_table.keyField);
    } else if (ActionCode == SetFormProtocol::ActionNew) {
        setWindowTitle(QStringLiteral("新增") + caption);
        m_key = TDM_ClientForm::NewGuid();
    }
    m_name->setFocus();
}

bool TSet_BaseDataForm::CheckData()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        ClientDialogs::MessageDialog(BaseDataRules::missingText(nameLabelText()));
        m_name->setFocus();
        return false;
    }
    if (m_store.sameNameCount(m_table, m_key, name) > 0) {
        ClientDialogs::MessageDialog(BaseDataRules::duplicateNameText(nameLabelText(), name));
        m_name->setFocus();
        return false;
    }
    return true;
}

void TSet_BaseDataForm::SaveData()
{
    DataSet& ds = dataSet();
    // The row is opened for change only now: the dialog may have been open a long time
    // and nothing of it is pending in the data set before OK.
    // A new row whose save was refused is still there, under its key: it is written again.
    if (ActionCode == SetFormProtocol::ActionNew && !ds.locate(m_table.keyField, m_key)) {
        ds.append();
        ds.setValue(m_table.keyField, m_key);
    } else {
        ds.edit();
    }
    ds.setValue(m_table.nameField, m_name->text().trimmed());
    ds.setValue(m_table.memoField, m_memo->toPlainText());
    ds.post();
    m_store.save(m_table);
    Saved = true;
}

void TSet_BaseDataForm::CancelData()
{
    // Whatever did not reach the database goes: an unfinished edit, or a posted row whose
    // save failed (its message was shown).
    DataSet& ds = dataSet();
    if (ds.isActive() && (ds.state() != DataSet::State::Browse ||
                          ds.rowStatus() != kestrel::RowStatus::Unmodified)) {
        ds.revertRecord();
    }
}
