#pragma once

#include <FieldLineEdits.h>
#include <T_Set.h>

class AcdData;
class TLQComboBox;

// "ACD分机号": a new extension (action 0) or the current one of wkt_ACD_DetailManage
// (action 1), with the choice of its group.
class TSet_ACD_DetailForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_ACD_DetailForm(AcdData& data, QWidget* parent = nullptr);

    FieldLineEdits Fields;
    bool Saved = false;

    TLQComboBox* groupChoice() const { return m_group; }

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    AcdData& m_data;
    TLQComboBox* m_group = nullptr;
    bool m_started = false;
};
