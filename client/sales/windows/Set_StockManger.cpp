/*
 * Sets the shared order editor up for purchase orders, with a total that cannot be typed.
 */
#include "Set_StockManger.h"

#include <QLineEdit>

TSet_StockMangerForm::TSet_StockMangerForm(TDM_ClientForm& client, QWidget* parent)
    : TOrderEditorForm(client, OrderKind::purchases(), parent)
{
    setObjectName(QStringLiteral("Set_StockMangerForm"));
    setWindowTitle(QStringLiteral("采购管理"));
    totalEdit()->setReadOnly(true);
}
