/*
 * Holds what the entry dialog needs between its first show and its closing. The controls belong to
 * their Qt parent, and the entry itself stays in the module, which must outlive the dialog.
 */
#pragma once

#include <DataSetFieldAccess.h>
#include <FieldLineEdits.h>
#include <T_Set.h>

#include <memory>

class QComboBox;
class TDM_MyOfficeForm;
class TLQComboBox;
class TLQDateEdit;

// The address-book entry editor: a new entry in the current category (action 0) or the
// current entry of pmx_Comm_LinkMan (action 1).
class TSet_ComunicateForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_ComunicateForm(TDM_MyOfficeForm& module, QWidget* parent = nullptr);
    ~TSet_ComunicateForm() override;

    FieldLineEdits Fields;
    // Stays false on cancel; otherwise it carries the result of SaveEntry.
    bool Saved = false;

    TLQDateEdit* birthdayEdit() const { return m_birthday; }
    QComboBox* sexBox() const { return m_sex; }
    TLQComboBox* genreBox() const { return m_genre; }

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    TDM_MyOfficeForm& m_module;
    bool m_started = false;
    TLQDateEdit* m_birthday = nullptr;
    QComboBox* m_sex = nullptr;
    TLQComboBox* m_genre = nullptr;
    // Created in FormShow and used by the birthday edit through a bare pointer.
    std::unique_ptr<DataSetFieldAccess> m_binding;
};
