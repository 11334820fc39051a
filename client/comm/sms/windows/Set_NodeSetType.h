#pragma once

#include "FieldLineEdits.h"
#include "T_Set.h"

class NodeSetData;

// The category editor: the current category (action 1) or a new one under ParentTypeID.
class TSet_NodeSetTypeForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_NodeSetTypeForm(NodeSetData& data, QWidget* parent = nullptr);

    QString ParentTypeID = QStringLiteral("-1");
    FieldLineEdits Fields;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    NodeSetData& m_data;
    bool m_started = false;
};
