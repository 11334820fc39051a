#pragma once

#include <CustAssignData.h>

#include <T_Dialog.h>

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;

// "资料分配": the wizard by which a holder of the hand-over right gives customers of one user
// to another with a reason. Page 0 chooses the giving user, page 1 finds and chooses his
// customers, page 2 the receiving user and the reason; "完成" hands over and starts again
// at page 0 with the same giving user.
class TCustAssignForm : public TT_DialogForm
{
    Q_OBJECT

public:
    explicit TCustAssignForm(TDM_ClientForm* client, QWidget* parent = nullptr);
    ~TCustAssignForm() override;

    QStackedWidget* pages() const { return m_pages; }
    QComboBox* sourceUserBox() const { return m_sourceUser; }
    QComboBox* targetUserBox() const { return m_targetUser; }
    QComboBox* countryBox() const { return m_country; }
    QLineEdit* textBox(int index) const { return m_texts.value(index); }
    QTableWidget* candidateGrid() const { return m_candidateGrid; }
    QTableWidget* chosenGrid() const { return m_chosenGrid; }
    QPlainTextEdit* reasonMemo() const { return m_reason; }
    const QList<CustAssignRules::Customer>& chosen() const { return m_chosen; }

    // The wizard's handlers, as its buttons run them.
    void suiComboBox12Change();
    void suiButton1Click();
    void suiButton3Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void suiButton8Click();
    void suiButton12Click();
    void suiButton13Click();
    void suiButton10Click();

private:
    QWidget* buildSourcePage();
    QWidget* buildQueryPage();
    QWidget* buildTargetPage();
    QWidget* buildButtons(const QList<std::pair<QString, void (TCustAssignForm::*)()>>& buttons);
    QTableWidget* newGrid(bool multiSelect);
    void fillUsers();
    void fillLookups();
    void countryChanged();
    void provinceChanged();
    void showList(QTableWidget* grid, const QList<CustAssignRules::Customer>& list);
    void showChosen();
    QList<CustAssignRules::Customer> selectedRows(QTableWidget* grid,
                                                  const QList<CustAssignRules::Customer>& list);
    std::optional<TCustAssignData::User> userNamed(const QString& name) const;
    QString customerCaption() const;
    QString fieldCaption(const QString& field, const QString& fallback) const;

    TDM_ClientForm* m_client;
    std::unique_ptr<TCustAssignData> m_data;
    QList<TCustAssignData::User> m_users;
    TCustAssignData::User m_source;
    QList<CustAssignRules::Customer> m_candidates;
    QList<CustAssignRules::Customer> m_chosen;

    QStackedWidget* m_pages = nullptr;
    QComboBox* m_sourceUser = nullptr;
    QComboBox* m_targetUser = nullptr;
    QList<QLineEdit*> m_texts;
    QList<QComboBox*> m_lookups; // rate, habit, type, source, trade, region
    QComboBox* m_country = nullptr;
    QComboBox* m_province = nullptr;
    QComboBox* m_city = nullptr;
    QTableWidget* m_sourceGrid = nullptr;
    QTableWidget* m_candidateGrid = nullptr;
    QTableWidget* m_chosenGrid = nullptr;
    QTableWidget* m_targetGrid = nullptr;
    QPlainTextEdit* m_reason = nullptr;
};
