#pragma once

#include "OrderApproval.h"
#include "ReviewRules.h"

#include <ClientDialogs.h>
#include <DataSet.h>
#include <KestrelApplication.h>
#include <LQDBGrid.h>
#include <LQDateEdit.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

// What an order approval dialog adds to its order editor (Editor: the sales or the purchase
// editor): the order read-only, OK approving (action 2) or cancelling the approval (action
// 3) after a question, the check against the stored stock and a save that writes the
// approval marks with the moved stock in one call, and the withdrawal of the submission.
template <typename Editor>
class ReviewOrderDialog : public Editor
{
public:
    ReviewOrderDialog(TDM_ClientForm& client, QWidget* parent)
        : Editor(client, parent), m_approval(client, this->store().kind())
    {
        this->okButton()->disconnect(this);
        QObject::connect(this->okButton(), &QPushButton::clicked, this, [this] { okClick(); });
        this->submitButton()->disconnect(this);
        QObject::connect(this->submitButton(), &QPushButton::clicked, this,
                         [this] { withdrawClick(); });
        this->okButton()->setText(QStringLiteral("审 核"));
        this->contractButton()->hide();
        this->customerButton()->hide();
        for (TLQDBGrid* grid : {this->linesGrid(), this->paymentsGrid(), this->filesGrid()}) {
            grid->disconnect(this);
            grid->setContextMenuPolicy(Qt::NoContextMenu);
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        }
    }

    // Whether the save writes the stock rows (no product of a cancelled sales order left).
    bool WriteStock = true;

    OrderApproval& approval() { return m_approval; }

    // OK: the question, then check, save and close.
    void okClick()
    {
        const auto kind = this->store().kind().purchase ? ReviewRules::OrderKind::Purchase
                                                        : ReviewRules::OrderKind::Sale;
        if (!ClientDialogs::QuestionDialog(ReviewRules::question(kind, this->ActionCode)))
            return;
        KestrelApplication::guard([this] { this->Confirm(); });
    }

    // "取消提交": the submission withdrawn and written at once; the dialog closes.
    void withdrawClick()
    {
        this->suiButton3Click();
        if (m_approval.withdraw(*this->OrderData))
            this->reject();
    }

protected:
    void FormShow() override
    {
        Editor::FormShow();
        this->numberEdit()->setReadOnly(true);
        this->dateEdit()->setEnabled(false);
        this->agioBox()->setReadOnly(true);
        this->limitBox()->setReadOnly(true);
        this->totalEdit()->setReadOnly(true);
        this->lockExtras();
        this->submitButton()->setText(QStringLiteral("取消提交"));
        const auto kind = this->store().kind().purchase ? ReviewRules::OrderKind::Purchase
                                                        : ReviewRules::OrderKind::Sale;
        this->setWindowTitle(ReviewRules::caption(kind, this->ActionCode));
        const bool cancelling = this->ActionCode == ReviewRules::CancelApproval;
        this->memoEdit()->setReadOnly(!cancelling);
        if (cancelling) {
            this->okButton()->setText(QStringLiteral("取消审核"));
            this->okButton()->setEnabled(true);
        }
    }

    bool CheckData() override
    {
        const ReviewRules::Approval result =
            m_approval.check(this->ActionCode, this->Lines(), this->LoadedOrderID);
        if (!result.error.isEmpty()) {
            ClientDialogs::MessageDialog(result.error);
            return false;
        }
        WriteStock = result.writeStock;
        return true;
    }

    void SaveData() override
    {
        if (this->ActionCode == ReviewRules::CancelApproval) {
            const QString memo = this->memoEdit()->toPlainText();
            if (this->OrderData->state() == kestrel::DataSet::State::Browse)
                this->OrderData->edit();
            this->OrderData->setValue(this->store().kind().of("_Memo"),
                                      memo.isEmpty() ? QVariant() : QVariant(memo));
        }
        m_approval.save(this->ActionCode, *this->OrderData, this->LoadedOrderID, WriteStock);
        this->Saved = true;
    }

private:
    OrderApproval m_approval;
};
