#pragma once

#include <T_Set.h>

#include <QMap>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDateEdit;
class TFileListPanel;

namespace kestrel {
class DataSet;
}

// "设置合同": a contract, numbered from the contract series and renumberable while its
// number stays unique, with its document list saved in the same call.
class TSet_Cust_ContractForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSet_Cust_ContractForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    kestrel::DataSet* CustomerData = nullptr;
    kestrel::DataSet* ContractData = nullptr;
    kestrel::DataSet* FilesData = nullptr;
    kestrel::DataSet* ContactData = nullptr;
    kestrel::DataSet* ContactChoices = nullptr;
    QString OpenedContractID;

    QLineEdit* textEdit(const QString& field) const { return m_texts.value(field); }
    TLQDateEdit* dateEdit(const QString& field) const { return m_dates.value(field); }
    QComboBox* contactChoice() const { return m_contact; }
    QComboBox* typeChoice() const { return m_type; }
    QComboBox* saleManChoice() const { return m_saleMan; }
    QLineEdit* customerNameBox() const { return m_customerName; }

    // Another customer chosen with "...": its contacts offered, none chosen.
    void chooseCustomer(const QString& custId, const QString& custName);
    // The file list's "删除": the current row leaves the list, kept until OK.
    void deleteFile();

    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

private:
    void buildBasic(QWidget* page);
    void buildDetails(QWidget* page);
    void buildFiles(QWidget* page);
    QLineEdit* addText(class QFormLayout* form, const QString& field, const QString& captionKey);
    TLQDateEdit* addDate(class QFormLayout* form, const QString& field);
    void fillContacts();
    void prepareRecord();
    void showRecord();
    void writeRecord();

    TDM_CustManageForm& m_module;
    TDM_ClientForm& m_client;
    QMap<QString, QLineEdit*> m_texts;
    QMap<QString, TLQDateEdit*> m_dates;
    QComboBox* m_contact = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_saleMan = nullptr;
    QComboBox* m_select1 = nullptr;
    QComboBox* m_select2 = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLineEdit* m_customerName = nullptr;
    TFileListPanel* m_files = nullptr;
};
