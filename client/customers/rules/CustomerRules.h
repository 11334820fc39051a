#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kestrel {
class DataSet;
}

// The customer windows' conditions, filters and number choices, apart from any window.
namespace CustomerRules {

// --- rights and menu guards -----------------------------------------------------------

// Whether the logged-in user holds a right: (right class, kind, action) as
// TDM_ClientForm::UserHasRight takes them (kind 0 operation with action 0 insert, 1 edit,
// 2 delete, 3 list; kind 2 system).
using RightCheck = std::function<bool(const QString& rightClass, int kind, int action)>;

constexpr int kOperation = 0;
constexpr int kSystem = 2;
constexpr int kInsert = 0;
constexpr int kEdit = 1;
constexpr int kDelete = 2;
constexpr int kList = 3;

// The enabled entries of the customer grid's menu.
struct CustomerMenuGuards
{
    bool newCustomer = false;
    bool editCustomer = false;
    bool deleteCustomer = false;
    bool share = false; // "共享当前客户" and "共享所有客户"
    bool memo = false;  // "加入日程备忘"
    bool mail = false;  // the whole "发送邮件" submenu
    bool sms = false;   // the whole "发送短信" submenu
    bool fax = false;   // the whole "发送传真" submenu
    bool fields = true; // "设置显示字段"
};

// listEmpty: the customer list shows no row; ownsCurrent: the current customer's owner is
// the logged-in user.
CustomerMenuGuards customerMenuGuards(const RightCheck& has, bool listEmpty, bool ownsCurrent);

constexpr int kTabCount = 13;
constexpr int kMoveTab = 11;     // the owner-change log: no menu
constexpr int kCalendarTab = 12; // memos: the system right of rotPlan_Calendar
constexpr int kDocumentTab = 10;
constexpr int kContactTab = 1;
constexpr int kOpportunityTab = 2;
constexpr int kServiceTab = 5;
constexpr int kRecordTab = 0;
constexpr int kExpenseTab = 7;
constexpr int kStopTab = 8;
constexpr int kRevisitTab = 6;
constexpr int kContractTab = 9;

// The tab's right class (rotCust_Keep, ...), its caption key (table name) and design caption.
QString tabRightClass(int tab);
QString tabCaptionKey(int tab);
QString tabDesignCaption(int tab);

struct TabMenuGuards
{
    bool add = false;
    bool edit = false;
    bool remove = false;
    bool open = false;     // tab 10 only
    bool sms = false;      // tab 1 only
    bool callView = false; // tab 0, telephony on: "查看通话记录" and "关联通话记录"
    bool playback = false; // tab 0, telephony on and the recording server connected
};

// tab: 0..12; tabEmpty also when the tab has no open data set.
TabMenuGuards tabMenuGuards(int tab, const RightCheck& has, bool listEmpty, bool tabEmpty,
                            bool telephonyOn, bool recordingConnected);

// Whether a tab is shown: the list right of its class.
bool tabVisible(int tab, const RightCheck& has);

// --- classification tree ---------------------------------------------------------------

struct TreeDimension
{
    QString table;     // Base_Cust_Rate
    QString idField;   // Base_Cust_Rate_ID
    QString nameField; // Base_Cust_Rate_Name
    QString dataSet;   // pmx_Cust_Rate
};

// The thirteen lookup tables a user may group his customers by, in the offered order.
QStringList dimensionTables();
// The dimension of a FieldName value: an empty value is "Base_Cust_Rate"; none for a name
// that is not one of the thirteen.
std::optional<TreeDimension> dimensionFor(const QString& fieldName);

// The customer list's filter for a tree node: idField='value', the value quoted so that any
// text matches itself.
QString classificationFilter(const QString& idField, const QString& idValue);
// The tabs' filter on the current customer, and the expense copy's filter by its name.
QString customerFilter(const QString& custId);
QString expenseFilter(const QString& custName);
// The mail recipients' filter: rows of that customer (all rows when custId is empty) with a
// non-empty address in field.
QString mailFilter(const QString& custId, const QString& field);

// --- recipients --------------------------------------------------------------------------

// The SMS number of a customer: Cust_Back of 8 or more characters, else the first entry of
// Cust_Phone that begins with "1" and is longer than 10 characters, else empty.
QString customerSmsNumber(const QString& back, const QString& phones);
// Which contact mobiles an SMS takes: the customer window's entries and every contact tab
// want exactly 11 characters; the query window's customer entries anything longer than 7.
enum class MobileRule
{
    Exactly11,
    LongerThan7
};
// A contact person's mobile when the rule takes it, else empty.
QString contactMobile(const QString& mobile, MobileRule rule = MobileRule::Exactly11);
// A fax number when it is longer than 6 characters, else empty.
QString faxNumber(const QString& fax);

// The SMS numbers of every row of customers (Cust_Back, Cust_Phone); the cursor stays.
QStringList customerSmsNumbers(const kestrel::DataSet& customers);
// The mobiles the rule takes of the contact persons of one customer (all when custId is
// empty), from the rows of contacts in view; the cursor stays.
QStringList contactMobiles(const kestrel::DataSet& contacts, const QString& custId,
                           MobileRule rule = MobileRule::Exactly11);
// The fax numbers of every row of customers.
QStringList faxNumbers(const kestrel::DataSet& customers);
// The mail recipients: from a copy of every loaded row of dataSet (whatever it shows), the
// non-empty values of field of the rows of custId (all rows when empty), joined with ",".
QString mailRecipients(const kestrel::DataSet& dataSet, const QString& field, const QString& custId);

// --- telephone list ----------------------------------------------------------------------

// The item that always closes the telephone list so that a new number can be typed.
QString phonePlaceholder();
// Cust_Phone split into the list's numbers (without the placeholder).
QStringList splitPhones(const QString& stored);
// The numbers as Cust_Phone stores them: trimmed, empty ones and the placeholder dropped,
// joined with ",".
QString joinPhones(const QStringList& items);
// Enter in the list: the trimmed text is added unless it is empty or the placeholder; the
// result is the index to select, or -1 when nothing was added.
int addPhone(QStringList& items, const QString& text);
// Double click: the item equal to the trimmed text is removed; false when there was none.
bool removePhone(QStringList& items, const QString& text);

// --- the customer editor's checks -------------------------------------------------------

// How the editor checks for an existing customer (the server's client type): by the whole
// telephone list (0), by the name (1), not at all (anything else).
enum class DuplicateCheck
{
    Phones,
    Name,
    None
};
DuplicateCheck duplicateCheck(int clientType);
// caption + "不能为空！请检查。"
QString requiredText(const QString& caption);
// The name check's refusal: the caption, the quoted name and "已经存在！请检查。" on lines.
QString nameExistsText(const QString& caption, const QString& name);
// The duplicate dialog's question about the existing customer's telephone list.
QString duplicatePhonesText(const QString& phones);
// A new customer's registration date as Cust_RegTime keeps it.
QString registrationDate(const QDateTime& serverTime);

// --- visible columns ----------------------------------------------------------------------

// The fields of the customer grids in their fixed column order (31).
QStringList customerGridFields();
// The design titles of the customer grid's columns (empty where the custom caption is used).
QString customerGridTitle(int index);
// The entries of the hidden-column key (split at ",", empty ones dropped).
QStringList hiddenColumnEntries(const QString& keyText);
// One entry as a column index; ClientError for a text that is not an integer or names no
// column, so that a window applying the entries in order keeps those before it.
int hiddenColumnIndex(const QString& entry);
// The key's text for the columns not chosen, ascending, comma-separated without blanks.
QString hiddenColumnsText(const QList<bool>& chosen);

} // namespace CustomerRules

// --- the sub-record editors' rules ------------------------------------------------------

namespace CustomerRules {

// The custom caption of a caption key (field or table name), as the editors' labels show it.
using CaptionOf = std::function<QString(const QString& key)>;

// Older contact records may be changed only by users who may delete them: false (OK
// disabled) when the user lacks that right and the track date lies 7 days or more before
// now. A track date that does not read as a date does not lock the record.
bool contactRecordEditable(const QString& trackDate, const QDateTime& now, bool mayDelete);

// The customer's Cust_LastTime after a contact record is saved: a new record dated later
// (compared as text) or a customer without one moves it; an edited record never does.
QString Cust_LastTime(bool newRecord, const QString& lastTime, const QString& trackDate);

// What a contact record's save does to its expense sheet.
enum class ExpenseSheet
{
    None,
    Create,
    Update
};
// newRecord: the dialog appends; sheetFound: the record's Cust_Expenses_ID names a sheet
// among those loaded (for a new record, the one a refused save made); money: the record's cost (0 when empty); type: the chosen expense type.
ExpenseSheet expenseSheetAction(bool newRecord, bool sheetFound, double money, const QString& type);

// A quote line's money: quantity × price × discount / 100, Null unless all three are given.
QVariant quoteLineMoney(const QVariant& price, const QVariant& discount, const QVariant& quantity);

// The guard of the quote lines' calculation, so that the calculation's own writes to the
// line do not run it again.
class LineCalc
{
public:
    bool LineCalcArmed = true;
    // Runs calc when armed and there are lines; disarmed while it runs. False when nothing ran.
    bool run(bool hasLines, const std::function<void()>& calc);
};

// The opportunity's odds (0..100) and bargain money (0 and up).
int clampOdds(int odds);
int clampMoney(int money);

// A contact's birthday as saved: anything but a full "yyyy-MM-dd" text becomes empty.
QString birthdayToSave(const QString& birthday);

// The editors' checks in their order: the first refusal's text, empty when all pass.
// Counts that need the server are asked for only when the checks before them passed.

struct ContactRecordEntries
{
    QString trackDate, fashion, fashNature, content, money, type, time;
};
QString contactRecordCheck(const ContactRecordEntries& e, const CaptionOf& caption);

// existing(): other contacts of the record's customer with this name as typed.
QString contactPersonCheck(const QString& name, const std::function<int()>& existing,
                           const CaptionOf& caption);

struct OpportunityEntries
{
    QString rate, state, date, bargainDate;
};
QString opportunityCheck(const OpportunityEntries& e, const CaptionOf& caption);

// competitor: a competitor's quote; lineMoney: the lines' money in order; current: the
// current line's index (-1 none), looked at first.
QString quoteCheck(bool competitor, const QString& date, const QVariantList& lineMoney,
                   int current, const CaptionOf& caption);

struct ContractEntries
{
    QString custId, contact, writeDate, inureDate, type, saleMan, contractId;
};
// existing(): other contracts with the number as typed.
QString contractCheck(const ContractEntries& e, const std::function<int()>& existing,
                      const CaptionOf& caption);

struct ServiceEntries
{
    QString saleMan, state, kind, source, date, content;
};
QString serviceCheck(const ServiceEntries& e, const CaptionOf& caption);

QString stopCheck(const QString& reason, const QString& date, const CaptionOf& caption);

struct RevisitEntries
{
    QString saleMan, date, type, content;
};
QString revisitCheck(const RevisitEntries& e, const CaptionOf& caption);

} // namespace CustomerRules
