#pragma once

#include <T_Set.h>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDateEdit;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// "设置服务记录": a service given to a customer, with the staff who gave it and its
// document list, the list saved with the record in one call.
class TSet_Cust_ServiceForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Cust_ServiceForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    kestrel::DataSet* CustomerData = nullptr;
    kestrel::DataSet* ServiceData = nullptr;
    kestrel::DataSet* ContactData = nullptr;
    kestrel::DataSet* FilesData = nullptr;

    QComboBox* saleManChoice() const { return m_saleMan; }
    QComboBox* contactChoice() const { return m_contact; }
    QComboBox* stateChoice() const { return m_state; }
    QComboBox* classChoice() const { return m_class; }
    QComboBox* sourceChoice() const { return m_source; }
    TLQDateEdit* dateEdit() const { return m_date; }
    QLineEdit* phoneEdit() const { return m_phone; }
    QLineEdit* mobileEdit() const { return m_mobile; }
    QLineEdit* staffEdit() const { return m_staff; }
    QLineEdit* productEdit() const { return m_product; }
    QPlainTextEdit* contentEdit() const { return m_content; }
    QPlainTextEdit* resolventEdit() const { return m_resolvent; }
    QListWidget* contentChecks() const { return m_contentChecks; }
    QPushButton* productButton() const { return m_productButton; }
    TLQDBGrid* filesGrid() const { return m_files; }

    // The contact person chosen: his work phone and mobile become the record's.
    void contactChosen();
    // The staff picker's choice, written as a comma list.
    void chooseStaff(const QStringList& names);
    // The file list's "删除": the current row leaves the list, kept until OK.
    void deleteFile();

    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void buildBasic(QWidget* page);
    QWidget* buildMemoPage(QPlainTextEdit*& memo, QListWidget*& checks, const QString& field);
    void buildFiles(QWidget* page);
    void buildBottom();
    void fillChoices();
    void fillContacts();
    void prepareRecord();
    void showRecord();
    void writeRecord();
    void pickProduct();
    void pickStaff();
    void newContact();
    void checkToMemo(QListWidgetItem* item, QPlainTextEdit* memo, const QString& field);

    TDM_CustManageForm& m_module;
    TDM_ClientForm& m_client;
    QComboBox* m_saleMan = nullptr;
    QComboBox* m_contact = nullptr;
    QComboBox* m_state = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_source = nullptr;
    TLQDateEdit* m_date = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_staff = nullptr;
    QLineEdit* m_product = nullptr;
    QPushButton* m_productButton = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QPlainTextEdit* m_resolvent = nullptr;
    QListWidget* m_contentChecks = nullptr;
    QListWidget* m_resolventChecks = nullptr;
    TLQDBGrid* m_files = nullptr;
    QString m_productId;
};
