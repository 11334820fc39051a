/*
 * Edits one contract on three tabs. The constructor builds the controls, FormShow binds the data
 * sets and loads the row, CheckData validates, and SaveData writes the controls back and saves the
 * contract with its document rows. Text and date inputs sit in maps keyed by field name, so
 * loading and saving loop over them, while each combo box is handled by name. OpenedContractID
 * keeps the number the contract had when opened or last saved, which lets the uniqueness check
 * tell a contract from its own stored number.
 */
#include "Set_Cust_Contract.h"

#include "DM_CustManage.h"
#include "FileListPanel.h"
#include "LookupChoice.h"
#include "SelectCustomer.h"

#include <ClientDialogs.h>
#include <CustomCaptions.h>
#include <CustomerRules.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <EditorView.h>
#include <LQDateEdit.h>

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using kestrel::DataSet;

namespace {

// The order matters: the builders take entries by index, 0 to 2 for the basic tab, 3 and 4 for the
// details tab. A date inserted in the middle would push others onto the wrong tab.
const QStringList& contractDates()
{
    static const QStringList fields{"Cust_Contract_WriteDate", "Cust_Contract_InureDate",
                                    "Cust_Contract_MatureDate", "Cust_Contract_DateCustom1",
                                    "Cust_Contract_DateCustom2"};
    return fields;
}

} // namespace

// Builds only the controls. The data sets passed in by the caller are still null here, so no row
// is read before FormShow.
TSet_Cust_ContractForm::TSet_Cust_ContractForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_client(module.client())
{
    setObjectName(QStringLiteral("Set_Cust_ContractForm"));
    setWindowTitle(QStringLiteral("设置合同"));
    // A separate set owned by the form, so that filtering it by customer leaves the caller's
    // ContactData as it was.
    ContactChoices = new DataSet(this);
    auto* pages = new QTabWidget(contentPanel());
    const QStringList titles{QStringLiteral("基本信息"), QStringLiteral("详细信息"),
                             QStringLiteral("相关文档")};
    // The order of the titles must match the page indexes used just below: 0 basic, 1 details, 2
    // documents.
    for (const QString& title : titles)
        pages->addTab(new QWidget(pages), title);
    buildBasic(pages->widget(0));
    buildDetails(pages->widget(1));
    buildFiles(pages->widget(2));
    auto* layout = new QVBoxLayout(contentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    resize(560, 480);
}

// The field name serves as object name and as map key, and showRecord and writeRecord use that key
// as the column. Adding a row here is therefore enough to have it loaded and saved.
QLineEdit* TSet_Cust_ContractForm::addText(QFormLayout* form, const QString& field,
                                           const QString& captionKey)
{
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(field);
    m_texts.insert(field, edit);
    form->addRow(m_client.fieldCaption(captionKey), edit);
    return edit;
}

// Dates have a map of their own because they are read and written as date text, through dateText
// and setDateText.
TLQDateEdit* TSet_Cust_ContractForm::addDate(QFormLayout* form, const QString& field)
{
    auto* edit = new TLQDateEdit(form->parentWidget());
    edit->setObjectName(field);
    m_dates.insert(field, edit);
    form->addRow(m_client.fieldCaption(field), edit);
    return edit;
}

void TSet_Cust_ContractForm::buildBasic(QWidget* page)
{
    auto* form = new QFormLayout(page);
    addText(form, QStringLiteral("Cust_Contract_ID"), QStringLiteral("Cust_Contract_ID"));
    addText(form, QStringLiteral("Cust_Contract_Name"), QStringLiteral("Cust_Contract_Name"));
    m_customerName = new QLineEdit(page);
    m_customerName->setObjectName(QStringLiteral("Cust_Name"));
    // Read only, since the name belongs with the Cust_ID on the row: it is changed through
    // chooseCustomer, which sets the two together.
    m_customerName->setReadOnly(true);
    auto* pick = new QPushButton(QStringLiteral("..."), page);
    connect(pick, &QPushButton::clicked, this, [this] {
        QString custId, custName;
        if (TSelectCustomerForm::SelectCustomer(m_module, this, custId, custName))
            chooseCustomer(custId, custName);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(m_customerName, 1);
    row->addWidget(pick);
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Name")), row);
    m_contact = new QComboBox(page);
    m_contact->setObjectName(QStringLiteral("Cust_Bond_Man_Name"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Contract_Bond_Man_Name")), m_contact);
    for (int i = 0; i < 3; ++i)
        addDate(form, contractDates()[i]);
    // The box may be left empty, and writeRecord then stores null rather than 0.
    addText(form, QStringLiteral("Cust_Contract_Money"), QStringLiteral("Cust_Contract_Money"))
        ->setValidator(new QDoubleValidator(this));
    m_type = new QComboBox(page);
    m_type->setObjectName(QStringLiteral("Cust_Contract_Type_Name"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Contract_Type_Name")), m_type);
    m_saleMan = new QComboBox(page);
    m_saleMan->setObjectName(QStringLiteral("User_Sale_Man_Name"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_ContractUser_Sale_Man_Name")), m_saleMan);
}

void TSet_Cust_ContractForm::buildDetails(QWidget* page)
{
    auto* form = new QFormLayout(page);
    addText(form, QStringLiteral("Cust_Contract_TextCustom1"), QStringLiteral("Cust_Contract_TextCustom1"));
    addText(form, QStringLiteral("Cust_Contract_TextCustom2"), QStringLiteral("Cust_Contract_TextCustom2"));
    addDate(form, contractDates()[3]);
    addDate(form, contractDates()[4]);
    m_select1 = new QComboBox(page);
    m_select1->setObjectName(QStringLiteral("Cust_Contract_SelectCustom1Name"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Contract_SelectCustom1Name")), m_select1);
    m_select2 = new QComboBox(page);
    m_select2->setObjectName(QStringLiteral("Cust_Contract_SelectCustom2Name"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Contract_SelectCustom2Name")), m_select2);
    m_memo = new QPlainTextEdit(page);
    m_memo->setObjectName(QStringLiteral("Cust_Contract_Memo"));
    form->addRow(m_client.fieldCaption(QStringLiteral("Cust_Contract_Memo")), m_memo);
}

void TSet_Cust_ContractForm::buildFiles(QWidget* page)
{
    m_files = new TFileListPanel(m_module, QStringLiteral("Cust_Contract_Files_ID"),
                                 QStringLiteral("Cust_Contract_ID"), page);
    // A callback instead of a fixed value: ContractData is still null when the panel is built, and
    // the number is known only once FormShow has bound the row. Until then the key is empty.
    m_files->RecordKey = [this] { return ContractData ? ContractData->text(u"Cust_Contract_ID") : QString(); };
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_files);
}

void TSet_Cust_ContractForm::FormShow()
{
    TT_SetForm::FormShow();
    // The contract's number may be changed by the user: the row is held, not its key.
    ContractData = EditorView::held(ContractData, ActionCode, QString(), this);
    // The action passed is 1 even for a new contract, because the customer already exists in both
    // cases.
    CustomerData = EditorView::held(CustomerData, 1, QStringLiteral("Cust_ID"), this);
    FilesData = EditorView::shown(FilesData, this);
    // With one of the three sets missing nothing is filled or prepared.
    if (!CustomerData || !ContractData || !FilesData)
        return;
    using namespace LookupChoice;
    // The lists are filled before showRecord, which picks their entries by name.
    fill(m_type, lookupSet(m_client, QStringLiteral("pmx_Cust_Contract_Type")),
         QStringLiteral("Cust_Contract_Type_Name"), QStringLiteral("Cust_Contract_Type_ID"));
    fill(m_saleMan, lookupSet(m_client, QStringLiteral("pmx_User_Sale_Man")),
         QStringLiteral("User_Sale_Man_Name"), QStringLiteral("User_Sale_Man_ID"));
    fill(m_select1, lookupSet(m_client, QStringLiteral("pmx_Cust_Contract_SelectCustom1")),
         QStringLiteral("Cust_Contract_SelectCustom1Name"), QStringLiteral("Cust_Contract_SelectCustom1ID"));
    fill(m_select2, lookupSet(m_client, QStringLiteral("pmx_Cust_Contract_SelectCustom2")),
         QStringLiteral("Cust_Contract_SelectCustom2Name"), QStringLiteral("Cust_Contract_SelectCustom2ID"));
    // If the contacts are not loaded, nothing is copied, and fillContacts leaves out the filter
    // while its set is inactive.
    if (ContactData && ContactData->isActive())
        ContactChoices->copyFrom(*ContactData, false);
    // The order is needed: prepareRecord puts Cust_ID on a new row, fillContacts filters by it,
    // and showRecord then picks the contact from the filtered list.
    prepareRecord();
    fillContacts();
    showRecord();
    // Taken before the user can type. For a new contract this is the number just proposed; for an
    // existing one it is the stored number its documents are opened by.
    OpenedContractID = ContractData->text(u"Cust_Contract_ID");
    m_module.OpenByKey(*FilesData, QStringLiteral("Cust_Contract_ID"), OpenedContractID);
    m_files->setDataSet(FilesData);
}

void TSet_Cust_ContractForm::prepareRecord()
{
    const QString table = CustomCaptions::caption(m_client.CustomTableName(),
                                                  QStringLiteral("Cust_Contract"),
                                                  QStringLiteral("合同管理"));
    setWindowTitle((ActionCode != 0 ? QStringLiteral("编辑") : QStringLiteral("新增")) + table);
    // A row already being edited or inserted is kept as it is, so no second row is appended and no
    // further number is requested.
    if (ContractData->state() != DataSet::State::Browse)
        return;
    if (ActionCode != 0) {
        ContractData->edit();
        return;
    }
    // Requested before the append, so that an exception here leaves no half-filled row in the set.
    const QString number = m_module.NextDocumentNumber(QStringLiteral("Cust_Contract"));
    ContractData->append();
    ContractData->setValue(u"Cust_Contract_ID", number);
    ContractData->setValue(u"Cust_ID", CustomerData->text(u"Cust_ID"));
    if (ContractData->hasField(u"Cust_Name"))
        ContractData->setValue(u"Cust_Name", CustomerData->text(u"Cust_Name"));
    // The current user is only the starting choice; what gets saved is the salesman shown in the
    // box at that time.
    ContractData->setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    ContractData->setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
}

// Offers the contacts of the customer on the contract row, not of CustomerData, so it must run
// again whenever Cust_ID changes on the row.
void TSet_Cust_ContractForm::fillContacts()
{
    const QString custId = ContractData->text(u"Cust_ID");
    if (ContactChoices->isActive())
        ContactChoices->setKeyFilter(u"Cust_ID", custId);
    LookupChoice::fill(m_contact, ContactChoices, QStringLiteral("Cust_Bond_Man_Name"),
                       QStringLiteral("Cust_Bond_Man_ID"));
}

void TSet_Cust_ContractForm::showRecord()
{
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        it.value()->setText(ContractData->text(it.key()));
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it)
        it.value()->setDateText(ContractData->text(it.key()));
    // The row's own name comes first. If the column is missing or empty, the name from
    // CustomerData is shown: a row with A and a customer B shows A, an empty row shows B.
    const QString custName = ContractData->hasField(u"Cust_Name") ? ContractData->text(u"Cust_Name")
                                                                    : QString();
    m_customerName->setText(custName.isEmpty() ? CustomerData->text(u"Cust_Name") : custName);
    LookupChoice::choose(m_contact, ContractData->text(u"Cust_Bond_Man_Name"));
    LookupChoice::choose(m_type, ContractData->text(u"Cust_Contract_Type_Name"));
    LookupChoice::choose(m_saleMan, ContractData->text(u"User_Sale_Man_Name"));
    LookupChoice::choose(m_select1, ContractData->text(u"Cust_Contract_SelectCustom1Name"));
    LookupChoice::choose(m_select2, ContractData->text(u"Cust_Contract_SelectCustom2Name"));
    m_memo->setPlainText(ContractData->text(u"Cust_Contract_Memo"));
}

// Writes to the row at once instead of waiting for OK, because fillContacts and CheckData both
// read Cust_ID from there.
void TSet_Cust_ContractForm::chooseCustomer(const QString& custId, const QString& custName)
{
    if (!ContractData)
        return;
    if (ContractData->state() == DataSet::State::Browse)
        ContractData->edit();
    ContractData->setValue(u"Cust_ID", custId);
    if (ContractData->hasField(u"Cust_Name"))
        ContractData->setValue(u"Cust_Name", custName);
    m_customerName->setText(custName);
    // Must follow the change of Cust_ID above, or the old customer's contacts would be listed.
    fillContacts();
}

void TSet_Cust_ContractForm::deleteFile()
{
    m_files->deleteFile();
}

// Works on the controls, since the row receives their values only in SaveData. Cust_ID is the
// exception: it has no input of its own and is read from the row. An empty refusal means the
// contract passes.
bool TSet_Cust_ContractForm::CheckData()
{
    if (!ContractData || !FilesData)
        return false;
    const QString number = m_texts.value(QStringLiteral("Cust_Contract_ID"))->text();
    // The number lookup is handed over as a function, so it runs only if the rule calls it. When
    // editing, the opened number is excluded: a contract opened as C-5 and still called C-5 is not
    // its own duplicate.
    const QString refusal = CustomerRules::contractCheck(
        {ContractData->text(u"Cust_ID"), m_contact->currentText(),
         m_dates.value(QStringLiteral("Cust_Contract_WriteDate"))->dateText(),
         m_dates.value(QStringLiteral("Cust_Contract_InureDate"))->dateText(),
         m_type->currentText(), m_saleMan->currentText(), number},
        [&] {
            // A new contract's proposed number may have been taken since: nothing excluded.
            return m_client.CheckExists(QStringLiteral("Cust_Contract_ID"),
                                        ActionCode == 0 ? QString() : OpenedContractID,
                                        QStringLiteral("Cust_Contract"),
                                        QStringLiteral("Cust_Contract_ID"), {number});
        },
        [this](const QString& key) { return m_client.fieldCaption(key); });
    if (refusal.isEmpty())
        return true;
    ClientDialogs::MessageDialog(refusal);
    return false;
}

void TSet_Cust_ContractForm::writeRecord()
{
    if (ContractData->state() == DataSet::State::Browse)
        ContractData->edit();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QString text = it.value()->text();
        // Blank and zero stay distinct: an empty box or one with only spaces is stored as null, 0
        // as 0 and 12.5 as 12.5.
        if (it.key() == QLatin1String("Cust_Contract_Money"))
            ContractData->setValue(it.key(), text.trimmed().isEmpty() ? QVariant() : QVariant(text.toDouble()));
        else
            ContractData->setValue(it.key(), text);
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it)
        ContractData->setValue(it.key(), it.value()->dateText());
    // Id and name are read from the same box, so the pair on the row stays in step. The name is
    // what showRecord later selects by.
    ContractData->setValue(u"Cust_Bond_Man_ID", LookupChoice::chosenId(m_contact));
    ContractData->setValue(u"Cust_Bond_Man_Name", m_contact->currentText());
    ContractData->setValue(u"Cust_Contract_Type_ID", LookupChoice::chosenId(m_type));
    ContractData->setValue(u"Cust_Contract_Type_Name", m_type->currentText());
    ContractData->setValue(u"User_Sale_Man_ID", LookupChoice::chosenId(m_saleMan));
    ContractData->setValue(u"User_Sale_Man_Name", m_saleMan->currentText());
    ContractData->setValue(u"Cust_Contract_SelectCustom1ID", LookupChoice::chosenId(m_select1));
    ContractData->setValue(u"Cust_Contract_SelectCustom1Name", m_select1->currentText());
    ContractData->setValue(u"Cust_Contract_SelectCustom2ID", LookupChoice::chosenId(m_select2));
    ContractData->setValue(u"Cust_Contract_SelectCustom2Name", m_select2->currentText());
    ContractData->setValue(u"Cust_Contract_Memo", m_memo->toPlainText());
}

void TSet_Cust_ContractForm::SaveData()
{
    if (!ContractData || !FilesData)
        return;
    // Comes first, because the number read next must be the one just typed, not the one opened.
    writeRecord();
    // A renumbered contract keeps its documents: they follow the number in the same call.
    const QString number = ContractData->text(u"Cust_Contract_ID");
    // Rows are walked by index, and locate makes each one current in turn, since the reads and
    // edits below act on the current record.
    for (int row = 0; row < FilesData->recordCount(); ++row) {
        FilesData->locate(u"Cust_Contract_Files_ID",
                          FilesData->textAt(row, FilesData->indexOf(u"Cust_Contract_Files_ID")));
        // Skipping rows that already match keeps them free of needless edits. After C-5 becomes
        // C-9, each row with C-5 is changed once; with the number unchanged, none is.
        if (FilesData->text(u"Cust_Contract_ID") == number)
            continue;
        FilesData->edit();
        FilesData->setValue(u"Cust_Contract_ID", number);
        FilesData->post();
    }
    // Tables, key fields and data sets are listed in the same order, contract first; keep the
    // three in line when adding one.
    m_module.SaveSubRecords(QStringLiteral("Cust_Contract,Cust_Contract_Files"),
                            QStringLiteral("Cust_Contract_ID,Cust_Contract_Files_ID"),
                            {ContractData, FilesData});
    // Set only after the save has returned. If it throws, the old number remains the one to
    // exclude at the next check.
    OpenedContractID = number;
}

// The document rows are rolled back too, as SaveData may have renumbered them before a save that
// failed. OpenedContractID needs no reset, because it changes only after a successful save.
void TSet_Cust_ContractForm::CancelData()
{
    if (ContractData && ContractData->isActive())
        ContractData->cancelUpdates();
    if (FilesData && FilesData->isActive())
        FilesData->cancelUpdates();
}
