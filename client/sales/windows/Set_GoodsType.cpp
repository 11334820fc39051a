/*
 * Edits one product type row of the goods module through a name and a memo input. FormShow appends
 * or opens the row, CheckData looks for duplicate names, and SaveData or CancelData ends the edit
 * through the module.
 */
#include "Set_GoodsType.h"

#include "ClientDialogs.h"
#include "DM_Client.h"
#include "DM_Goods.h"
#include "GoodsRules.h"

#include <DataSet.h>

#include <QFormLayout>

using kestrel::DataSet;

TSet_GoodsTypeForm::TSet_GoodsTypeForm(TDM_GoodsForm* goods, QWidget* parent)
    : TT_SetForm(parent), m_goods(goods)
{
    setObjectName(QStringLiteral("Set_GoodsTypeForm"));
    setWindowTitle(QStringLiteral("设置商品类别"));
    auto* form = new QFormLayout(contentPanel());
    form->setHorizontalSpacing(LabelGap);
    TDM_ClientForm& client = goods->client();
    Fields
        .add(form, QStringLiteral("Product_Type_Name"),
             client.fieldCaption(QStringLiteral("Product_Type_Name")) + QStringLiteral("："))
        ->setMinimumWidth(260);
    Fields.add(form, QStringLiteral("Product_Type_Memo"),
               client.fieldCaption(QStringLiteral("Product_Type_Memo")) + QStringLiteral("："),
               true);
}

void TSet_GoodsTypeForm::FormShow()
{
    TT_SetForm::FormShow();
    // Later shows keep the open row and the typed text; without this a new type would be appended
    // each time.
    if (m_started)
        return;
    m_started = true;
    DataSet* types = m_goods->productTypes();
    if (ActionCode == SetFormProtocol::ActionNew) {
        // ParentTypeID is read here once, so the caller has to set it before the dialog is shown.
        m_goods->appendType(ParentTypeID);
    } else {
        types->edit();
    }
    Fields.load(*types);
}

bool TSet_GoodsTypeForm::CheckData()
{
    const QString name = Fields.text(QStringLiteral("Product_Type_Name")).trimmed();
    // An empty name is not looked up and counts as 0 duplicates, so checkProductType has just the
    // name itself to judge.
    const int duplicates = name.isEmpty() ? 0 : m_goods->sameTypeNames(name);
    const QString problem = GoodsRules::checkProductType(
        name, duplicates, [this](const QString& f) { return m_goods->client().fieldCaption(f); });
    if (problem.isEmpty())
        return true;
    ClientDialogs::MessageDialog(problem);
    return false;
}

void TSet_GoodsTypeForm::SaveData()
{
    DataSet* types = m_goods->productTypes();
    // An earlier save may have posted the row and then failed, so it is put back into editing
    // before the inputs are stored.
    TDM_GoodsForm::editAgain(types);
    Fields.store(*types);
    types->post();
    m_goods->saveType();
    Saved = true;
}

void TSet_GoodsTypeForm::CancelData()
{
    TDM_GoodsForm::discard(m_goods->productTypes());
}
