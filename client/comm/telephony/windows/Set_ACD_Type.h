#pragma once

#include <FieldLineEdits.h>
#include <T_Set.h>

class AcdData;

// "ACD组": a new group (action 0) or the current one of wkt_ACD_TypeManage (action 1).
class TSet_ACD_TypeForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_ACD_TypeForm(AcdData& data, QWidget* parent = nullptr);

    FieldLineEdits Fields;
    bool Saved = false;

    QString nameLabel() const;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    AcdData& m_data;
    bool m_started = false;
};
