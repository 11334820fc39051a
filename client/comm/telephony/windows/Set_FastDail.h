#pragma once

#include <T_Set.h>

class QLineEdit;
class QPushButton;
class TDM_ClientForm;
class TLQDBGrid;
namespace kestrel {
class DataSet;
}

// "速拔下单": the users with their numbers, narrowed by a speed-dial code typed in the search
// box; "拔号" dials the chosen user's mobile through the dialling dialog. The user list is
// the base data's shared one, so its filter goes when the dialog closes.
class TSet_FastDailForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_FastDailForm(TDM_ClientForm& client, QWidget* parent = nullptr);
    ~TSet_FastDailForm() override;

    // Opens the dialog modally (action code 1).
    static void FastDail(TDM_ClientForm& client, QWidget* parent);

    // The search box's text as the users' speed-dial filter (empty: every user).
    void SearchChanged();
    // "拔号": the current user's mobile checked, then dialled.
    void DialClick();

    kestrel::DataSet& users() { return m_users; }
    QLineEdit* searchBox() const { return m_search; }
    QPushButton* dialButton() const { return m_dial; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    kestrel::DataSet& m_users;
    TLQDBGrid* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_dial = nullptr;
};
