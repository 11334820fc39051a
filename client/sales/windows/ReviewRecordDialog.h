#pragma once

#include "OrderStore.h"
#include "ReviewRules.h"

#include <DM_Client.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <LQDateEdit.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// What a collection or payment approval dialog adds to its record dialog (Base: the
// collection or the payment dialog): the record's inputs read-only, and OK marking it
// approved by the current user on the server's date before the record's check and save.
// An approved record opens read-only as in its dialog; an approval is not cancelled.
template <typename Base>
class ReviewRecordDialog : public Base
{
public:
    ReviewRecordDialog(OrderStore& store, QWidget* parent) : Base(store, parent), m_store(store) {}

    // OK as its button runs it.
    void okClick()
    {
        KestrelApplication::guard([this] {
            if (OkWanted())
                this->Confirm();
        });
    }

protected:
    // The approval marks go on before the record's own check and save.
    bool OkWanted() override
    {
        kestrel::DataSet& records = this->records();
        if (records.state() == kestrel::DataSet::State::Browse)
            records.edit();
        const OrderKind& k = m_store.kind();
        TDM_ClientForm& client = m_store.client();
        records.setValue(k.pay("_Checked"), 1);
        records.setValue(k.pay("_Audit_Man"), client.CurrentUserName);
        records.setValue(k.pay("_Audit_Date"), client.ClockTime().date().toString(Qt::ISODate));
        return true;
    }

    void FormShow() override
    {
        Base::FormShow();
        for (QLineEdit* edit : {this->amountEdit(), this->billEdit()})
            edit->setReadOnly(true);
        this->modeBox()->setEnabled(false);
        this->userBox()->setEnabled(false);
        if (!m_store.kind().purchase) {
            this->dateEdit()->setEnabled(false);
            this->buildDateEdit()->setEnabled(false);
        }
    }

private:
    OrderStore& m_store;
};
