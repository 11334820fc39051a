#pragma once

#include <FieldLineEdits.h>
#include <T_Set.h>

class TDM_MyOfficeForm;

// The address-book category editor: a new category of the user (action 0) or the current
// one of pmx_Comm_LinkMan_Genre (action 1).
class TSet_Comunicate_GenreForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Comunicate_GenreForm(TDM_MyOfficeForm& module, QWidget* parent = nullptr);

    FieldLineEdits Fields;
    bool Saved = false;

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_MyOfficeForm& m_module;
    bool m_started = false;
};
