/*
 * Edits one service record of a customer on four tabs, with its document list saved in the same
 * call. The constructor builds the widgets only; FormShow gets hold of the data sets, fills the
 * choices, readies the record and copies it into the widgets. From then on the widgets hold most
 * of what is typed, and it reaches ServiceData in writeRecord, which SaveData runs first. The
 * check lists are the exception, since a tick goes through the record's field and back to the
 * memo. The three data sets besides ContactData must be there before a record is shown.
 */
#include "Set_Cust_Service.h"

#include "CustomerEditors.h"
#include "DM_CustManage.h"
#include "FileListPanel.h"
#include "LookupChoice.h"
#include "SelectCust_Bond_Man.h"

#include <AreaOpeners.h>
#include <ClientDialogs.h>
#include <CustomCaptions.h>
#include <CustomerRules.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>
#include <EditorView.h>
#include <GridHelpers.h>
#include <LQDateEdit.h>
#include <OpenerBinding.h>

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using kestrel::DataSet;
namespace R = CustomerRules;

namespace {

// The row comes back without a parent, so the caller has to put it in a layout, here as the field
// of a form row. The stretch of 1 gives spare width to the edit and leaves the button at its own
// size.
QHBoxLayout* withButton(QWidget* edit, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

} // namespace

// The data set pointers are still null here, so nothing in the build steps may read a record;
// whatever needs one is put in a lambda or left to FormShow.
TSet_Cust_ServiceForm::TSet_Cust_ServiceForm(TDM_CustManageForm& module, QWidget* parent)
    : TT_SetForm(parent), m_module(module), m_client(module.client())
{
    setObjectName(QStringLiteral("Set_Cust_ServiceForm"));
    setWindowTitle(QStringLiteral("设置服务记录"));
    auto* pages = new QTabWidget(contentPanel());
    auto* basic = new QWidget(pages);
    buildBasic(basic);
    pages->addTab(basic, QStringLiteral("基本信息"));
    pages->addTab(buildMemoPage(m_content, m_contentChecks, QStringLiteral("Cust_Service_Content")),
                  QStringLiteral("服务内容"));
    pages->addTab(buildMemoPage(m_resolvent, m_resolventChecks,
                                QStringLiteral("Cust_Service_Resolvent")),
                  QStringLiteral("解决方法"));
    auto* files = new QWidget(pages);
    buildFiles(files);
    pages->addTab(files, QStringLiteral("相关文档"));
    auto* layout = new QVBoxLayout(contentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    buildBottom();
    resize(560, 480);
}

void TSet_Cust_ServiceForm::buildBasic(QWidget* page)
{
    // Takes its keys as plain char pointers and widens them as Latin-1, so only ASCII field names
    // belong here.
    const auto caption = [this](const char* key) {
        return LookupChoice::captionOf(m_client, QLatin1String(key));
    };
    auto* form = new QFormLayout(page);
    const auto combo = [page](const char* name) {
        auto* box = new QComboBox(page);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    const auto line = [page](const char* name) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    m_saleMan = combo("User_Sale_Man_Name");
    form->addRow(QStringLiteral("受理人"), m_saleMan);
    m_contact = combo("Cust_Bond_Man_Name");
    // The signal also fires when the list is refilled or a name is chosen by code, not just by the
    // user; contactChosen and showRecord both allow for that.
    connect(m_contact, &QComboBox::currentIndexChanged, this, &TSet_Cust_ServiceForm::contactChosen);
    auto* addContact = new QPushButton(QStringLiteral("..."), page);
    // Whether a contact editor is registered is read once, when the dialog is built; newContact
    // tests the same slot again before calling it.
    addContact->setEnabled(bool(CustomerEditors::tab[size_t(R::kContactTab)]));
    connect(addContact, &QPushButton::clicked, this, &TSet_Cust_ServiceForm::newContact);
    form->addRow(caption("Cust_Bond_Man"), withButton(m_contact, addContact));
    m_phone = line("Cust_Service_Phone");
    form->addRow(caption("Cust_Service_Phone"), m_phone);
    m_mobile = line("Cust_Service_Mobile");
    form->addRow(caption("Cust_Service_Mobile"), m_mobile);
    m_state = combo("Cust_Service_State_Name");
    form->addRow(caption("Cust_Service_State"), m_state);
    m_class = combo("Cust_Service_Class_Name");
    form->addRow(caption("Cust_Service_Class"), m_class);
    m_source = combo("Cust_Service_Source_Name");
    form->addRow(caption("Cust_Service_Source"), m_source);
    m_product = line("Product_Name");
    // The name can't be typed, because it has to stay in step with m_productId, which pickProduct
    // sets together with it.
    m_product->setReadOnly(true);
    m_productButton = new QPushButton(QStringLiteral("..."), page);
    OpenerBinding::bind(m_productButton, AreaOpeners::pickGoods, [this] { pickProduct(); });
    form->addRow(caption("Product_Name"), withButton(m_product, m_productButton));
    m_date = new TLQDateEdit(page);
    m_date->setObjectName(QStringLiteral("Cust_Service_Date"));
    form->addRow(caption("Cust_Service_Date"), m_date);
    m_staff = line("Cust_Service_UserList");
    auto* staff = new QPushButton(QStringLiteral("..."), page);
    connect(staff, &QPushButton::clicked, this, &TSet_Cust_ServiceForm::pickStaff);
    form->addRow(caption("Cust_Service_UserList"), withButton(m_staff, staff));
}

// Builds a memo with a check list beside it. Both pointers are references to the form's members,
// so the call fills in m_content and m_contentChecks, or the resolvent pair. The field name serves
// twice: as the memo's object name and as the record field through which ticks are merged.
QWidget* TSet_Cust_ServiceForm::buildMemoPage(QPlainTextEdit*& memo, QListWidget*& checks,
                                             const QString& field)
{
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    memo = new QPlainTextEdit(page);
    memo->setObjectName(field);
    checks = LookupChoice::checkList(page);
    row->addWidget(memo, 1);
    row->addWidget(checks);
    // The handler outlives this call, so it keeps its own copy of the memo pointer and of the
    // field name rather than references to the parameters.
    QPlainTextEdit* box = memo;
    connect(checks, &QListWidget::itemChanged, this,
            [this, box, field](QListWidgetItem* item) { checkToMemo(item, box, field); });
    return page;
}

// Only the panel's grid is kept as a member; FormShow and deleteFile find the panel itself again
// by its type, which relies on the form holding just one.
void TSet_Cust_ServiceForm::buildFiles(QWidget* page)
{
    auto* files = new TFileListPanel(m_module, QStringLiteral("Cust_Service_Files_ID"),
                                     QStringLiteral("Cust_Service_ID"), page);
    // Asked for through a lambda because ServiceData is null while the dialog is built and may be
    // replaced at each FormShow. Without a record the key is an empty string.
    files->RecordKey = [this] { return ServiceData ? ServiceData->text(u"Cust_Service_ID") : QString(); };
    m_files = files->grid();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(files);
}

void TSet_Cust_ServiceForm::buildBottom()
{
    auto* memo = new QPushButton(QStringLiteral("添加到日程备忘"), bottomPanel());
    OpenerBinding::bind(memo, AreaOpeners::newCustomerMemo, [this] {
        if (CustomerData)
            m_module.NewMemo(*CustomerData);
    });
    // Index 0 puts the button ahead of those the base form placed in the row; this works only when
    // the bottom panel has a box layout.
    if (auto* bottom = qobject_cast<QBoxLayout*>(bottomPanel()->layout()))
        bottom->insertWidget(0, memo);
}

// Runs in a fixed order: the choices are filled before showRecord picks from them, and
// prepareRecord gives a new record its key before the file list is opened by that key. With one of
// the three data sets missing the dialog stays blank, and CheckData refuses OK if it is the
// service or the files.
void TSet_Cust_ServiceForm::FormShow()
{
    TT_SetForm::FormShow();
    ServiceData =
        EditorView::held(ServiceData, ActionCode, QStringLiteral("Cust_Service_ID"), this);
    // Code 1 is passed whatever ActionCode is, because the customer already exists even when the
    // service record is new.
    CustomerData = EditorView::held(CustomerData, 1, QStringLiteral("Cust_ID"), this);
    FilesData = EditorView::shown(FilesData, this);
    if (!CustomerData || !ServiceData || !FilesData)
        return;
    fillChoices();
    prepareRecord();
    showRecord();
    m_module.OpenByKey(*FilesData, QStringLiteral("Cust_Service_ID"),
                       ServiceData->text(u"Cust_Service_ID"));
    findChild<TFileListPanel*>()->setDataSet(FilesData);
}

// Reloads every list from its lookup set at each show. ServiceData isn't read here, so the
// record's own values are picked out later by showRecord.
void TSet_Cust_ServiceForm::fillChoices()
{
    using namespace LookupChoice;
    fill(m_saleMan, lookupSet(m_client, QStringLiteral("pmx_User_Sale_Man")),
         QStringLiteral("User_Sale_Man_Name"), QStringLiteral("User_Sale_Man_ID"));
    fill(m_state, lookupSet(m_client, QStringLiteral("pmx_Cust_Service_State")),
         QStringLiteral("Cust_Service_State_Name"), QStringLiteral("Cust_Service_State_ID"));
    fill(m_class, lookupSet(m_client, QStringLiteral("pmx_Cust_Service_Class")),
         QStringLiteral("Cust_Service_Class_Name"), QStringLiteral("Cust_Service_Class_ID"));
    fill(m_source, lookupSet(m_client, QStringLiteral("pmx_Cust_Service_Source")),
         QStringLiteral("Cust_Service_Source_Name"), QStringLiteral("Cust_Service_Source_ID"));
    fillCheckList(m_contentChecks, lookupSet(m_client, QStringLiteral("pmx_Cust_Service_Select1")),
                  QStringLiteral("Cust_Service_Select1_Name"));
    fillCheckList(m_resolventChecks, lookupSet(m_client, QStringLiteral("pmx_Cust_Service_Select2")),
                  QStringLiteral("Cust_Service_Select2_Name"));
    fillContacts();
}

// Without a customer the key passed is empty. It is also called by newContact, after which the
// earlier choice has to be made again.
void TSet_Cust_ServiceForm::fillContacts()
{
    LookupChoice::fillContacts(m_contact, ContactData,
                               CustomerData ? CustomerData->text(u"Cust_ID") : QString());
}

// Brings ServiceData into edit or insert state, as ActionCode says: 0 appends, any other value
// edits. With the caption 服务记录 the title becomes 新增服务记录 for 0 and 编辑服务记录 for 1. The title is set
// before the early return so that a record taken up again has it too.
void TSet_Cust_ServiceForm::prepareRecord()
{
    const QString table = CustomCaptions::caption(m_client.CustomTableName(),
                                                  QStringLiteral("Cust_Service"),
                                                  QStringLiteral("服务记录"));
    setWindowTitle((ActionCode != 0 ? QStringLiteral("编辑") : QStringLiteral("新增")) + table);
    // A refused save left the record pending: it is taken up again as it is.
    if (ServiceData->state() != DataSet::State::Browse)
        return;
    if (ActionCode != 0) {
        ServiceData->edit();
        return;
    }
    ServiceData->append();
    // The key is made on the client, so the file rows can point to the record before either has
    // been saved.
    ServiceData->setValue(u"Cust_Service_ID", TDM_ClientForm::NewGuid());
    ServiceData->setValue(u"Cust_ID", CustomerData->text(u"Cust_ID"));
    // Dates go into the record as yyyy-MM-dd text, for example 2024-03-05, and the day comes from
    // the client module's clock.
    ServiceData->setValue(u"Cust_Service_Date", m_client.ClockTime().toString(QStringLiteral("yyyy-MM-dd")));
    // The current user is only the default for a new record; writeRecord replaces both fields with
    // whatever the choice holds.
    ServiceData->setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    ServiceData->setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
}

// Copies the record into the widgets, the reverse of writeRecord; a field added to one of them
// belongs in the other as well.
void TSet_Cust_ServiceForm::showRecord()
{
    LookupChoice::choose(m_saleMan, ServiceData->text(u"User_Sale_Man_Name"));
    LookupChoice::choose(m_contact, ServiceData->text(u"Cust_Bond_Man_Name"));
    LookupChoice::choose(m_state, ServiceData->text(u"Cust_Service_State_Name"));
    LookupChoice::choose(m_class, ServiceData->text(u"Cust_Service_Class_Name"));
    LookupChoice::choose(m_source, ServiceData->text(u"Cust_Service_Source_Name"));
    // Phone and mobile must come after the contact. Choosing the contact can run contactChosen,
    // which fills in that person's numbers, and the numbers saved with this record have to win
    // over them.
    m_phone->setText(ServiceData->text(u"Cust_Service_Phone"));
    m_mobile->setText(ServiceData->text(u"Cust_Service_Mobile"));
    m_staff->setText(ServiceData->text(u"Cust_Service_UserList"));
    m_productId = ServiceData->text(u"Cust_Service_Product_ID");
    // The product name isn't a field of every record set, so it is tested first here and in
    // writeRecord; the product's key is read without a test.
    m_product->setText(ServiceData->hasField(u"Product_Name") ? ServiceData->text(u"Product_Name")
                                                              : QString());
    m_date->setDateText(ServiceData->text(u"Cust_Service_Date"));
    m_content->setPlainText(ServiceData->text(u"Cust_Service_Content"));
    m_resolvent->setPlainText(ServiceData->text(u"Cust_Service_Resolvent"));
}

// Does nothing while no contact set is open or no entry is chosen, and leaves both numbers as they
// are when no row has the name. On a match both are overwritten, even with empty text.
void TSet_Cust_ServiceForm::contactChosen()
{
    if (!ContactData || !ContactData->isActive() || m_contact->currentIndex() < 0)
        return;
    // By name, as the list offers it: the first contact of exactly that name.
    const QString name = m_contact->currentText();
    const int nameField = ContactData->indexOf(u"Cust_Bond_Man_Name");
    for (int row = 0; row < ContactData->recordCount(); ++row) {
        if (ContactData->textAt(row, nameField) != name)
            continue;
        m_phone->setText(ContactData->textAt(row, ContactData->indexOf(u"Cust_Bond_Man_PhoneWork")));
        m_mobile->setText(ContactData->textAt(row, ContactData->indexOf(u"Cust_Bond_Man_Mobile")));
        return;
    }
}

// Opens the registered contact editor, then rebuilds the list, since its contacts may have
// changed, and goes back to the name chosen before.
void TSet_Cust_ServiceForm::newContact()
{
    if (!CustomerData || !ContactData || !CustomerEditors::tab[size_t(R::kContactTab)])
        return;
    CustomerEditors::tab[size_t(R::kContactTab)](m_module, *CustomerData, *ContactData, 0);
    const QString chosen = m_contact->currentText();
    fillContacts();
    LookupChoice::choose(m_contact, chosen);
    // Called directly because choosing the same index again need not raise the signal, and the
    // numbers of the chosen contact may have been changed in the editor.
    contactChosen();
}

// Needs both the goods module and a registered picker. The product set belongs to that module and
// is opened only on first use; when the picker returns false the earlier product stays. The choice
// is kept in m_productId and the edit until writeRecord stores it.
void TSet_Cust_ServiceForm::pickProduct()
{
    TDM_UserForm* goods = m_client.module(QStringLiteral("DM_GoodsForm"));
    if (!goods || !AreaOpeners::pickGoods)
        return;
    DataSet* products = goods->addDataSet(QStringLiteral("pmx_Product"));
    if (!products->isActive())
        m_client.OpenNamedQuery(*products, QStringLiteral("pmx_Product"));
    if (!AreaOpeners::pickGoods(this, *products, 0))
        return;
    m_productId = products->text(u"Product_ID");
    m_product->setText(products->text(u"Product_Name"));
}

void TSet_Cust_ServiceForm::pickStaff()
{
    QString names = m_staff->text();
    // The names go in as the present comma list and come back in the same variable. Empty parts
    // are dropped, so "A,,B" becomes "A,B".
    if (TSelectCust_Bond_ManForm::SelectStaff(m_client, this, QStringLiteral("选择服务人员"), names))
        chooseStaff(names.split(QLatin1Char(','), Qt::SkipEmptyParts));
}

// Replaces the whole text rather than adding to it, so the list given must also hold the names
// that are to stay.
void TSet_Cust_ServiceForm::chooseStaff(const QStringList& names)
{
    m_staff->setText(names.join(QLatin1Char(',')));
}

// Merges a tick into the memo by way of the record's field, because the helper works on a data set
// field and not on a widget.
void TSet_Cust_ServiceForm::checkToMemo(QListWidgetItem* item, QPlainTextEdit* memo,
                                        const QString& field)
{
    if (!ServiceData || !ServiceData->isActive())
        return;
    // The memo's text is stored first; otherwise the helper would work on the old field value, and
    // the last step would overwrite what was typed since.
    ServiceData->setValue(field, memo->toPlainText());
    GridHelpers::CheckListToField(item, ServiceData, field);
    memo->setPlainText(ServiceData->text(field));
}

void TSet_Cust_ServiceForm::deleteFile()
{
    findChild<TFileListPanel*>()->deleteFile();
}

// An empty refusal means the record may be saved; any other text is shown and keeps the dialog
// from accepting. The check reads the widgets, since the record gets their values only in
// SaveData.
bool TSet_Cust_ServiceForm::CheckData()
{
    if (!ServiceData || !FilesData)
        return false;
    // The six values are matched by position, so their order here must follow that of the
    // structure serviceCheck takes.
    const QString refusal = R::serviceCheck(
        {m_saleMan->currentText(), m_state->currentText(), m_class->currentText(),
         m_source->currentText(), m_date->dateText(), m_content->toPlainText()},
        [this](const QString& key) { return LookupChoice::captionOf(m_client, key); });
    if (!refusal.isEmpty()) {
        ClientDialogs::MessageDialog(refusal);
        return false;
    }
    return true;
}

void TSet_Cust_ServiceForm::writeRecord()
{
    // A record already in edit or insert state is written as it is; one in browse state has to be
    // opened for editing before its fields can be set.
    if (ServiceData->state() == DataSet::State::Browse)
        ServiceData->edit();
    // Stores a choice as key and name together. The key is always written, the name only where the
    // set has such a field.
    const auto both = [this](const char* idField, const char* nameField, const QComboBox* box) {
        ServiceData->setValue(QString::fromLatin1(idField), LookupChoice::chosenId(box));
        const QString name = QString::fromLatin1(nameField);
        if (ServiceData->hasField(name))
            ServiceData->setValue(name, box->currentText());
    };
    both("User_Sale_Man_ID", "User_Sale_Man_Name", m_saleMan);
    both("Cust_Bond_Man_ID", "Cust_Bond_Man_Name", m_contact);
    both("Cust_Service_State_ID", "Cust_Service_State_Name", m_state);
    both("Cust_Service_Class_ID", "Cust_Service_Class_Name", m_class);
    both("Cust_Service_Source_ID", "Cust_Service_Source_Name", m_source);
    ServiceData->setValue(u"Cust_Service_Phone", m_phone->text());
    ServiceData->setValue(u"Cust_Service_Mobile", m_mobile->text());
    ServiceData->setValue(u"Cust_Service_UserList", m_staff->text());
    ServiceData->setValue(u"Cust_Service_Product_ID", m_productId);
    if (ServiceData->hasField(u"Product_Name"))
        ServiceData->setValue(u"Product_Name", m_product->text());
    ServiceData->setValue(u"Cust_Service_Date", m_date->dateText());
    ServiceData->setValue(u"Cust_Service_Content", m_content->toPlainText());
    ServiceData->setValue(u"Cust_Service_Resolvent", m_resolvent->toPlainText());
}

// Writes the widgets to the record, links the file rows to it and saves both sets in one call.
void TSet_Cust_ServiceForm::SaveData()
{
    if (!ServiceData || !FilesData)
        return;
    writeRecord();
    const QString key = ServiceData->text(u"Cust_Service_ID");
    const int link = FilesData->indexOf(u"Cust_Service_ID");
    // Gives the record's key to file rows that don't carry it yet. With key K and rows linked to K
    // and to nothing, only the second is edited.
    for (int row = 0; row < FilesData->recordCount(); ++row) {
        if (FilesData->textAt(row, link) == key)
            continue;
        // textAt reads any row, but edit and setValue work on the current one, so the set is first
        // moved to this row by the file's own key.
        FilesData->locate(u"Cust_Service_Files_ID",
                          FilesData->textAt(row, FilesData->indexOf(u"Cust_Service_Files_ID")));
        FilesData->edit();
        FilesData->setValue(u"Cust_Service_ID", key);
        FilesData->post();
    }
    // Tables, key fields and data sets are matched by position: Cust_Service with its key and
    // ServiceData, then Cust_Service_Files with its key and FilesData.
    m_module.SaveSubRecords(QStringLiteral("Cust_Service,Cust_Service_Files"),
                            QStringLiteral("Cust_Service_ID,Cust_Service_Files_ID"),
                            {ServiceData, FilesData});
}

// Gives up the pending changes of both sets, so file rows changed in the dialog are dropped along
// with the record. Sets that are missing or closed are passed over.
void TSet_Cust_ServiceForm::CancelData()
{
    if (ServiceData && ServiceData->isActive())
        ServiceData->cancelUpdates();
    if (FilesData && FilesData->isActive())
        FilesData->cancelUpdates();
}
