/*
 * Sets the title and the modality that client dialogs start from.
 */
#include "T_Dialog.h"

TT_DialogForm::TT_DialogForm(QWidget* parent) : TT_RootForm(parent)
{
    setWindowTitle(QStringLiteral("消息窗口模板"));
    setModal(true);
}
