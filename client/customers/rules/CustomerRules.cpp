/*
 * Pure rules behind the customer windows: callers hand in rights, row states, data sets and
 * entered texts, and get back enable flags, filter strings, number lists or refusal texts. The
 * recipient functions share one row collector, and the telephone functions share a blank
 * placeholder item that has to survive editing but never reach storage. The editors' checks return
 * the first refusal as text, with an empty string meaning that the save may go on. Rights,
 * captions and server counts come in as callbacks, so nothing here opens a window or queries a
 * server itself. The one state that outlives a call is the armed flag of LineCalc, which its owner
 * holds.
 */
#include "CustomerRules.h"

#include <ClientError.h>
#include <DataSet.h>
#include <FilterExpression.h>

#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <array>

namespace CustomerRules {

namespace {

// One detail tab: the right class asked for its guards, the key of its custom caption and the
// built-in caption. The pointers refer to string literals, and the captions are decoded as UTF-8
// when read.
struct TabInfo
{
    const char* rightClass;
    const char* captionKey;
    const char* caption;
};

// The row position is the tab number, so the order has to agree with the tab constants in the
// header: kContactTab = 1 is the second row, kCalendarTab = 12 the last. Moving a row without its
// constant would give a tab another tab's rights.
const std::array<TabInfo, kTabCount>& tabs()
{
    static const std::array<TabInfo, kTabCount> list{{
        {"rotCust_Keep", "Cust_Keep", "联系记录"},
        {"rotCust_Bond_Man", "Cust_Bond_Man", "联系人信息"},
        {"rotCust_SaleWren", "Cust_SaleWren", "项目管理"},
        {"rotSale_Order", "Sale_Order", "销售记录"},
        {"rotStock_Order", "Stock_Order", "采购记录"},
        {"rotCust_Service", "Cust_Service", "服务记录"},
        {"rotCust_ReVisit", "Cust_ReVisit", "回访记录"},
        {"rotCust_Expenses", "Cust_Expenses", "收费记录"},
        {"rotCust_Stop", "Cust_Stop", "终止合作"},
        {"rotCust_Contract", "Cust_Contract", "合同管理"},
        {"rotDoc", "Cust_Document", "相关文件"},
        {"rotCustAssign", "Cust_MoveCustomers", "经手人变更记录"},
        {"rotPlan_Calendar", "Plan_Calendar", "日程备忘"},
    }};
    return list;
}

// Guards the table lookups, since indexing a std::array is unchecked. Accepts 0 to 12.
bool validTab(int tab)
{
    return tab >= 0 && tab < kTabCount;
}

// The limit itself does not pass: longerThan(phone, 10) needs at least 11 characters.
bool longerThan(const QString& text, int length)
{
    return text.size() > length;
}

} // namespace

// Entries that act on a customer need a row in the list; creating one does not, so it stays
// available on an empty list. The row test comes first, so an empty list skips those right
// queries.
CustomerMenuGuards customerMenuGuards(const RightCheck& has, bool listEmpty, bool ownsCurrent)
{
    const QString customers = QStringLiteral("rotCustomers");
    CustomerMenuGuards g;
    g.newCustomer = has(customers, kOperation, kInsert);
    g.editCustomer = !listEmpty && has(customers, kOperation, kEdit);
    g.deleteCustomer = !listEmpty && has(customers, kOperation, kDelete);
    // Sharing is the one entry that also depends on who owns the current customer, so these guards
    // have to be worked out again when the current row changes.
    g.share = !listEmpty && ownsCurrent && has(QStringLiteral("rotShareCustomer"), kSystem, 0);
    g.memo = !listEmpty && has(QStringLiteral("rotPlan_Calendar"), kSystem, 0);
    g.mail = !listEmpty && has(QStringLiteral("rotMyMailManage"), kSystem, 0);
    g.sms = !listEmpty && has(QStringLiteral("rotNodeSend"), kSystem, 0);
    g.fax = !listEmpty && has(QStringLiteral("rotFaxSend"), kSystem, 0);
    g.fields = true;
    return g;
}

QString tabRightClass(int tab)
{
    return validTab(tab) ? QString::fromUtf8(tabs()[tab].rightClass) : QString();
}

QString tabCaptionKey(int tab)
{
    return validTab(tab) ? QString::fromUtf8(tabs()[tab].captionKey) : QString();
}

QString tabDesignCaption(int tab)
{
    return validTab(tab) ? QString::fromUtf8(tabs()[tab].caption) : QString();
}

// Starts from guards that are all off and switches on what the tab allows. Adding needs a customer
// but no row in the tab; editing and removing need a row as well.
TabMenuGuards tabMenuGuards(int tab, const RightCheck& has, bool listEmpty, bool tabEmpty,
                            bool telephonyOn, bool recordingConnected)
{
    TabMenuGuards g;
    // Leaves everything off: an unknown tab has no right class, the owner-change log offers no
    // menu, and without a customer there is nothing to attach a sub-record to.
    if (!validTab(tab) || tab == kMoveTab || listEmpty)
        return g;
    const QString rightClass = tabRightClass(tab);
    // Memos have a single system right instead of separate insert, edit and delete rights, so one
    // answer decides all three entries. The early return keeps the operation rights below from
    // overwriting them.
    if (tab == kCalendarTab) {
        const bool system = has(rightClass, kSystem, 0);
        g.add = system;
        g.edit = system && !tabEmpty;
        g.remove = system && !tabEmpty;
        return g;
    }
    g.add = has(rightClass, kOperation, kInsert);
    g.edit = !tabEmpty && has(rightClass, kOperation, kEdit);
    g.remove = !tabEmpty && has(rightClass, kOperation, kDelete);
    if (tab == kDocumentTab)
        g.open = !tabEmpty && has(QStringLiteral("rotDoc"), kOperation, kEdit);
    if (tab == kContactTab)
        g.sms = !tabEmpty && has(QStringLiteral("rotNodeSend"), kSystem, 0);
    if (tab == kRecordTab) {
        g.callView = telephonyOn && !tabEmpty;
        // Builds on callView, so playback can never be offered where viewing the call is not.
        g.playback = g.callView && recordingConnected;
    }
    return g;
}

// Asks for the operation right to list for the calendar tab too, although that tab's menu goes by
// the system right. Seeing a tab and changing its rows are therefore granted separately.
bool tabVisible(int tab, const RightCheck& has)
{
    return validTab(tab) && has(tabRightClass(tab), kOperation, kList);
}

QStringList dimensionTables()
{
    return {QStringLiteral("Base_Cust_Rate"),    QStringLiteral("Base_Cust_Habit"),
            QStringLiteral("Base_Cust_Type"),    QStringLiteral("Base_Cust_Source"),
            QStringLiteral("Base_Cust_Trade"),   QStringLiteral("Base_Cust_Region"),
            QStringLiteral("Base_Cust_Credit"),  QStringLiteral("Base_Cust_Select1"),
            QStringLiteral("Base_Cust_Select2"), QStringLiteral("Base_Cust_Select3"),
            QStringLiteral("Base_Cust_Select4"), QStringLiteral("Base_Cust_Select5"),
            QStringLiteral("Base_Cust_Select6")};
}

// Turns a stored table name into the column and data set names of the tree. "Base_Cust_Type" gives
// Base_Cust_Type_ID, Base_Cust_Type_Name and pmx_Cust_Type, while "Base_Cust_Select1" gives
// pmx_Base_Cust_Select1.
std::optional<TreeDimension> dimensionFor(const QString& fieldName)
{
    const QString table = fieldName.trimmed().isEmpty() ? QStringLiteral("Base_Cust_Rate")
                                                        : fieldName.trimmed();
    // The comparison is case-sensitive and made after trimming. It also ensures that the names
    // derived below come from the fixed list, not from arbitrary text.
    if (!dimensionTables().contains(table))
        return std::nullopt;
    TreeDimension d;
    d.table = table;
    d.idField = table + QStringLiteral("_ID");
    d.nameField = table + QStringLiteral("_Name");
    // The seven named dimensions' data sets drop the "Base_" prefix; the six free ones keep it.
    d.dataSet = table.startsWith(QLatin1String("Base_Cust_Select"))
                    ? QStringLiteral("pmx_") + table
                    : QStringLiteral("pmx_") + table.mid(int(qstrlen("Base_")));
    return d;
}

// Only the value is quoted; idField goes into the expression as it is, so it has to be a column
// name such as TreeDimension::idField.
QString classificationFilter(const QString& idField, const QString& idValue)
{
    return idField + QLatin1Char('=') + kestrel::FilterExpression::quote(idValue);
}

QString customerFilter(const QString& custId)
{
    return QStringLiteral("Cust_ID=") + kestrel::FilterExpression::quote(custId);
}

QString expenseFilter(const QString& custName)
{
    return QStringLiteral("Cust_Expenses_Cust_Name=") + kestrel::FilterExpression::quote(custName);
}

// For field "Cust_Mail" and an empty custId the result is Cust_Mail<>''; with a custId the
// customer condition is put in front with "and". The field name is inserted unquoted.
QString mailFilter(const QString& custId, const QString& field)
{
    const QString nonEmpty = field + QStringLiteral("<>''");
    if (custId.isEmpty())
        return nonEmpty;
    return customerFilter(custId) + QStringLiteral(" and ") + nonEmpty;
}

// A Cust_Back of 8 or more characters wins without a look at its content. Otherwise
// "02100000000,10000000000" yields the second entry, because the first does not begin with "1".
QString customerSmsNumber(const QString& back, const QString& phones)
{
    if (back.size() >= 8)
        return back;
    for (const QString& phone : phones.split(QLatin1Char(','))) {
        // Entries are not trimmed here, so a blank after a comma counts as the first character and
        // the entry is passed over. joinPhones writes the list without such blanks.
        if (phone.startsWith(QLatin1Char('1')) && longerThan(phone, 10))
            return phone;
    }
    return QString();
}

// An 8-character number passes LongerThan7 but not Exactly11; one of 11 characters passes both.
// The length is the whole test, so separators typed into the number count too.
QString contactMobile(const QString& mobile, MobileRule rule)
{
    const bool taken = rule == MobileRule::Exactly11 ? mobile.size() == 11 : longerThan(mobile, 7);
    return taken ? mobile : QString();
}

QString faxNumber(const QString& fax)
{
    return longerThan(fax, 6) ? fax : QString();
}

namespace {

// Shared loop of the recipient lists: pick returns the number for a row, or an empty string to
// leave the row out. Rows are read by index, so the cursor is not needed. Order and duplicates are
// kept, and an inactive data set gives an empty list.
template <typename Pick>
QStringList collect(const kestrel::DataSet& dataSet, Pick pick)
{
    QStringList numbers;
    if (!dataSet.isActive())
        return numbers;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        const QString number = pick(dataSet.record(row));
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers;
}

} // namespace

QStringList customerSmsNumbers(const kestrel::DataSet& customers)
{
    return collect(customers, [](const kestrel::RecordRef& r) {
        return customerSmsNumber(r.text(u"Cust_Back"), r.text(u"Cust_Phone"));
    });
}

// Rows of other customers are answered with an empty string, which collect drops, so the customer
// test and the mobile rule work through the same path.
QStringList contactMobiles(const kestrel::DataSet& contacts, const QString& custId, MobileRule rule)
{
    return collect(contacts, [&custId, rule](const kestrel::RecordRef& r) {
        if (!custId.isEmpty() && r.text(u"Cust_ID") != custId)
            return QString();
        return contactMobile(r.text(u"Cust_Bond_Man_Mobile"), rule);
    });
}

QStringList faxNumbers(const kestrel::DataSet& customers)
{
    return collect(customers,
                   [](const kestrel::RecordRef& r) { return faxNumber(r.text(u"Cust_Fax")); });
}

// Returns the addresses as one comma-joined string, or an empty one when the data set is inactive
// or no row matches.
QString mailRecipients(const kestrel::DataSet& dataSet, const QString& field, const QString& custId)
{
    if (!dataSet.isActive())
        return QString();
    // The filter is put on a private copy, so the caller's data set keeps the filter and rows its
    // window is showing.
    kestrel::DataSet copy;
    copy.copyFrom(dataSet, false);
    copy.setFilter(mailFilter(custId, field));
    copy.setFiltered(true);
    return collect(copy, [&field](const kestrel::RecordRef& r) { return r.text(field); })
        .join(QLatin1Char(','));
}

// Has to consist of blanks alone: joinPhones and addPhone recognise it as empty after trimming,
// while addPhone finds its position by an exact match on all twelve characters.
QString phonePlaceholder()
{
    return QString(12, QLatin1Char(' '));
}

QStringList splitPhones(const QString& stored)
{
    QStringList numbers;
    for (const QString& entry : stored.split(QLatin1Char(','))) {
        if (!entry.trimmed().isEmpty())
            numbers << entry.trimmed();
    }
    return numbers;
}

// The trimming test drops the placeholder along with empty items, so the list can be passed in
// just as the editor holds it.
QString joinPhones(const QStringList& items)
{
    QStringList numbers;
    for (const QString& item : items) {
        if (!item.trimmed().isEmpty())
            numbers << item.trimmed();
    }
    return numbers.join(QLatin1Char(','));
}

// Changes items in place and returns the new number's index. With [A, placeholder], adding B gives
// [A, B, placeholder] and returns 1. An equal number already in the list is not looked for.
int addPhone(QStringList& items, const QString& text)
{
    const QString number = text.trimmed();
    if (number.isEmpty())
        return -1;
    const int placeholder = int(items.indexOf(phonePlaceholder()));
    if (placeholder >= 0) {
        // Inserting at the placeholder's index pushes it down one place, which keeps it last for
        // the next entry.
        items.insert(placeholder, number);
        return placeholder;
    }
    items << number;
    return int(items.size()) - 1;
}

// Removes the first equal item only. The placeholder cannot be removed this way, since a text of
// blanks trims to empty and is refused above.
bool removePhone(QStringList& items, const QString& text)
{
    const QString number = text.trimmed();
    if (number.isEmpty())
        return false;
    return items.removeOne(number);
}

// Values other than 0 and 1 switch the check off rather than being reported as errors.
DuplicateCheck duplicateCheck(int clientType)
{
    switch (clientType) {
    case 0:
        return DuplicateCheck::Phones;
    case 1:
        return DuplicateCheck::Name;
    default:
        return DuplicateCheck::None;
    }
}

QString requiredText(const QString& caption)
{
    return caption + QStringLiteral("不能为空！请检查。");
}

QString nameExistsText(const QString& caption, const QString& name)
{
    return caption + QStringLiteral("\n'") + name + QStringLiteral("'\n已经存在！请检查。");
}

QString duplicatePhonesText(const QString& phones)
{
    return QStringLiteral("客户电话'") + phones +
           QStringLiteral("'已经存在,存在的客户资料如下,是否继续添加?");
}

QString registrationDate(const QDateTime& serverTime)
{
    // The column holds ten characters: the date only, whatever the clock's precision.
    return serverTime.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The position in this list is the column index that the hidden-column key stores. Inserting or
// moving a field would make keys already saved hide different columns, and would also shift
// customerGridTitle.
QStringList customerGridFields()
{
    return {QStringLiteral("Cust_LastTime"),        QStringLiteral("Cust_NextTime"),
            QStringLiteral("Base_Cust_Habit_Name"), QStringLiteral("Base_Cust_Rate_Name"),
            QStringLiteral("Cust_Name"),            QStringLiteral("Cust_Phone"),
            QStringLiteral("Cust_Fax"),             QStringLiteral("Cust_Mail"),
            QStringLiteral("Cust_RegTime"),         QStringLiteral("User_Sale_Man_Name"),
            QStringLiteral("Base_Cust_Region_Name"), QStringLiteral("Cust_Address"),
            QStringLiteral("Cust_HomePage"),        QStringLiteral("Base_Cust_Type_Name"),
            QStringLiteral("Base_Cust_Source_Name"), QStringLiteral("Base_Cust_Trade_Name"),
            QStringLiteral("Base_Cust_Area_City"),  QStringLiteral("Cust_PostCode"),
            QStringLiteral("Cust_Back"),            QStringLiteral("Cust_Back_Open"),
            QStringLiteral("Cust_TaxNo"),           QStringLiteral("Cust_Prompt"),
            QStringLiteral("Cust_TextCustom1"),     QStringLiteral("Cust_TextCustom2"),
            QStringLiteral("Cust_TextCustom3"),     QStringLiteral("Cust_TextCustom4"),
            QStringLiteral("Cust_TextCustom5"),     QStringLiteral("Cust_TextCustom6"),
            QStringLiteral("Cust_Demand1"),         QStringLiteral("Cust_Demand2"),
            QStringLiteral("Cust_Memo")};
}

// The titles run parallel to customerGridFields for indexes 0 to 17. From 18 to 29 the result is
// empty, and out-of-range indexes give an empty title as well.
QString customerGridTitle(int index)
{
    static const QStringList titles{
        QStringLiteral("最后联系时间"), QStringLiteral("下次联系时间"), QStringLiteral("客户状态"),
        QStringLiteral("客户等级"),     QStringLiteral("客户名称"),     QStringLiteral("电话"),
        QStringLiteral("传真"),         QStringLiteral("电子邮件"),     QStringLiteral("登记时间"),
        QStringLiteral("所属人员"),     QStringLiteral("区域"),         QStringLiteral("地址"),
        QStringLiteral("网址"),         QStringLiteral("客户类型"),     QStringLiteral("客户来源"),
        QStringLiteral("行业类型"),     QStringLiteral("城市"),         QStringLiteral("邮政编码")};
    if (index >= 0 && index < titles.size())
        return titles[index];
    // Index 30 is Cust_Memo, the last field, which has a fixed title although the columns before
    // it do not.
    return index == 30 ? QStringLiteral("备注") : QString();
}

// Only splits and trims: " 3,,7" gives "3" and "7". Whether an entry is a usable index is left to
// hiddenColumnIndex, so a bad entry does not spoil the earlier ones.
QStringList hiddenColumnEntries(const QString& keyText)
{
    QStringList entries;
    for (const QString& entry : keyText.split(QLatin1Char(','))) {
        if (!entry.trimmed().isEmpty())
            entries << entry.trimmed();
    }
    return entries;
}

int hiddenColumnIndex(const QString& entry)
{
    bool ok = false;
    const int index = entry.trimmed().toInt(&ok);
    if (!ok)
        throw ClientError(QStringLiteral("'%1' 不是有效的整数").arg(entry));
    // The limit follows the field list, so with 31 fields 0 to 30 are accepted and 31 is refused.
    if (index < 0 || index >= int(customerGridFields().size()))
        throw ClientError(QStringLiteral("列索引 %1 超出范围").arg(index));
    return index;
}

// The position in chosen is the column index, true meaning shown. {true, false, true, false} gives
// "1,3", and an empty result means that no column is hidden.
QString hiddenColumnsText(const QList<bool>& chosen)
{
    QStringList hidden;
    for (int i = 0; i < chosen.size(); ++i) {
        if (!chosen[i])
            hidden << QString::number(i);
    }
    return hidden.join(QLatin1Char(','));
}

} // namespace CustomerRules

namespace CustomerRules {

namespace {

// One check of an editor: refused when missing, with that text.
struct Requirement
{
    bool missing;
    QString text;
};

// An empty result means passed, so each requirement's text must not be empty. The caller builds
// the whole list first, captions included, whatever the outcome; a costly query therefore belongs
// after this call, as contractCheck does with existing().
QString firstRefusal(const QList<Requirement>& requirements)
{
    for (const Requirement& r : requirements)
        if (r.missing)
            return r.text;
    return {};
}

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Tries the formats in turn, each having to match the whole trimmed text. A date alone reads as
// midnight; text that fits none gives an invalid QDateTime, which the caller has to test for.
QDateTime readDateTime(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    return {};
}

// "9:05" and "09:05:30" pass, "25:00" does not. Blank text fits no format and fails, which makes
// the time a required entry in contactRecordCheck.
bool validTime(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"})
        if (QTime::fromString(t, QLatin1String(format)).isValid())
            return true;
    return false;
}

// An empty string counts as null because an emptied cell may hold one. A zero is a value, so a
// line costing 0 is treated as calculated.
bool isNullValue(const QVariant& v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

// The right to delete overrides the age limit. Otherwise a record tracked on day 1 at 10:00 stays
// editable until just before day 8 at 10:00 and is locked from that moment on.
bool contactRecordEditable(const QString& trackDate, const QDateTime& now, bool mayDelete)
{
    if (mayDelete)
        return true;
    QDateTime track = readDateTime(trackDate);
    if (!track.isValid())
        return true;
    // The parsed text carries no zone and would count as this computer's local time. This keeps
    // its clock reading but places it in the zone of now, so both sides of the comparison use the
    // same clock.
    track.setTimeZone(now.timeZone());
    return track.addDays(7) > now;
}

// The text comparison follows the calendar only while both values are written year first with
// zero-padded parts in the same format. An equal or earlier track date leaves the stored value
// alone.
QString Cust_LastTime(bool newRecord, const QString& lastTime, const QString& trackDate)
{
    if (newRecord && (lastTime.isEmpty() || lastTime < trackDate))
        return trackDate;
    return lastTime;
}

ExpenseSheet expenseSheetAction(bool newRecord, bool sheetFound, double money, const QString& type)
{
    // A new record finds only the sheet an earlier, refused save made for it.
    Q_UNUSED(newRecord);
    // A sheet that exists is updated even when the money is now 0 or the type is empty, so it
    // follows the record instead of keeping an old amount.
    if (sheetFound)
        return ExpenseSheet::Update;
    // Both a positive amount and a type are needed before a sheet is made.
    return money > 0 && !type.isEmpty() ? ExpenseSheet::Create : ExpenseSheet::None;
}

// Discount is a percentage of the price: 3 pieces at 200 with discount 85 give 3 × 200 × 85 / 100
// = 510. A missing factor gives a null value rather than 0, which quoteCheck later reports as not
// calculated.
QVariant quoteLineMoney(const QVariant& price, const QVariant& discount, const QVariant& quantity)
{
    if (isNullValue(price) || isNullValue(discount) || isNullValue(quantity))
        return {};
    return quantity.toDouble() * price.toDouble() * discount.toDouble() / 100.0;
}

// When calc writes to a line and that write calls run again, the inner call finds the flag off and
// returns false, which stops the recursion.
bool LineCalc::run(bool hasLines, const std::function<void()>& calc)
{
    if (!LineCalcArmed || !hasLines)
        return false;
    LineCalcArmed = false;
    // Re-arming in a destructor also covers a calc that throws; a plain assignment after the call
    // would be skipped then and leave the calculation switched off for good.
    struct Rearm
    {
        bool& armed;
        ~Rearm() { armed = true; }
    } rearm{LineCalcArmed};
    calc();
    return true;
}

int clampOdds(int odds)
{
    return std::clamp(odds, 0, 100);
}

int clampMoney(int money)
{
    return std::max(money, 0);
}

// Decides by length alone: ten characters are kept as they are, while an empty or partly filled
// entry is saved as empty.
QString birthdayToSave(const QString& birthday)
{
    return birthday.length() == 10 ? birthday : QString();
}

QString contactRecordCheck(const ContactRecordEntries& e, const CaptionOf& caption)
{
    const auto choose = [&](const char* key) {
        return QStringLiteral("请选择") + caption(QLatin1String(key)) + QStringLiteral("！");
    };
    // Says whether the record has a cost, in which case an expense type is required. "0" and
    // "0.00" count as no cost; text that is not a number counts as one, so it still asks for the
    // type.
    bool moneyEntered = false;
    if (!blank(e.money)) {
        bool number = false;
        const double value = e.money.trimmed().toDouble(&number);
        moneyEntered = !number || value != 0;
    }
    return firstRefusal({
        {blank(e.trackDate), choose("Cust_Keep_TrackDate")},
        {blank(e.fashion), choose("Cust_Fashion")},
        {blank(e.fashNature), choose("Cust_FashNature")},
        {blank(e.content),
         QStringLiteral("请填写") + caption(QStringLiteral("Cust_Keep_Content")) + QStringLiteral("！")},
        {moneyEntered && blank(e.type), choose("Cust_Keep_Type_Name")},
        {!validTime(e.time), QStringLiteral("时间的格式不正确，请检查！")},
    });
}

// existing is called only for a name that is not blank, which spares the server a pointless count.
QString contactPersonCheck(const QString& name, const std::function<int()>& existing,
                           const CaptionOf& caption)
{
    if (blank(name))
        return caption(QStringLiteral("Cust_Bond_Man_Name")) + QStringLiteral("不能为空！");
    if (existing() >= 1)
        return QStringLiteral("'") + name + QStringLiteral("'已经存在！请检查。");
    return {};
}

QString opportunityCheck(const OpportunityEntries& e, const CaptionOf& caption)
{
    const auto with = [&](const char* prefix, const char* key) {
        return QString::fromUtf8(prefix) + caption(QLatin1String(key)) + QStringLiteral("！");
    };
    return firstRefusal({
        {blank(e.rate), with("请输入 ", "Cust_SaleWren_Rate")},
        {blank(e.state), with("请输入 ", "Cust_SaleWren_State")},
        {blank(e.date), with("请选择 ", "Cust_SaleWren_Date")},
        {blank(e.bargainDate), with("请选择 ", "Cust_SaleWren_BargainDate")},
    });
}

// Checks the date first, then the lines. The competitor flag changes only which captions appear in
// the texts, not what is checked.
QString quoteCheck(bool competitor, const QString& date, const QVariantList& lineMoney,
                   int current, const CaptionOf& caption)
{
    const QString dateField = competitor ? QStringLiteral("Cust_SaleWren_QuoteOther_Date")
                                         : QStringLiteral("Cust_SaleWren_QuoteMe_Date");
    if (blank(date))
        return QStringLiteral("请选择 ") + caption(dateField);
    const QString uncalculated =
        QStringLiteral("还有 ")
        + caption(competitor ? QStringLiteral("Competitor_Product_Name")
                             : QStringLiteral("Product_Name"))
        + QStringLiteral(" 没有计算")
        + caption(competitor ? QStringLiteral("Cust_SaleWren_QuoteOther_Money")
                             : QStringLiteral("Cust_SaleWren_QuoteMe_Money"))
        + QStringLiteral("！请检查。");
    // A quote without lines is refused with the same text as one holding an uncalculated line, so
    // at least one calculated line is needed to pass.
    if (lineMoney.isEmpty())
        return uncalculated;
    // The bounds test lets -1, meaning no current line, fall through to the full pass below
    // instead of reading outside the list.
    if (current >= 0 && current < lineMoney.size() && isNullValue(lineMoney.at(current)))
        return uncalculated;
    for (const QVariant& money : lineMoney)
        if (isNullValue(money))
            return uncalculated;
    return {};
}

QString contractCheck(const ContractEntries& e, const std::function<int()>& existing,
                      const CaptionOf& caption)
{
    const auto choose = [&](const char* key) {
        return QStringLiteral("请选择 ") + caption(QLatin1String(key)) + QStringLiteral("！");
    };
    const QString refusal = firstRefusal({
        {blank(e.custId), choose("Cust_Name")},
        {blank(e.contact), choose("Cust_Contract_Bond_Man_Name")},
        {blank(e.writeDate), choose("Cust_Contract_WriteDate")},
        {blank(e.inureDate), choose("Cust_Contract_InureDate")},
        {blank(e.type), choose("Cust_Contract_Type_Name")},
        {blank(e.saleMan), choose("Cust_ContractUser_Sale_Man_Name")},
    });
    // The number is counted only after the entries are complete, because existing() may have to
    // ask the server.
    if (!refusal.isEmpty())
        return refusal;
    if (existing() > 0)
        return QStringLiteral("该 ") + e.contractId + QStringLiteral(" 已经存在！请检查。");
    return {};
}

QString serviceCheck(const ServiceEntries& e, const CaptionOf& caption)
{
    const auto choose = [&](const char* key) {
        return QStringLiteral("请选择 ") + caption(QLatin1String(key));
    };
    return firstRefusal({
        {blank(e.saleMan), QStringLiteral("请选择 受理人")},
        {blank(e.state), choose("Cust_Service_State")},
        {blank(e.kind), choose("Cust_Service_Class")},
        {blank(e.source), choose("Cust_Service_Source")},
        {blank(e.date), choose("Cust_Service_Date")},
        {blank(e.content), QStringLiteral("填写 ") + caption(QStringLiteral("Cust_Service_Content"))},
    });
}

// Reason before date: the order of the list decides which message appears when both are blank.
QString stopCheck(const QString& reason, const QString& date, const CaptionOf& caption)
{
    return firstRefusal({
        {blank(reason), QStringLiteral("请选择 ") + caption(QStringLiteral("Cust_StopReason_Name"))},
        {blank(date), QStringLiteral("请选择 ") + caption(QStringLiteral("Cust_Stop_DateTime"))},
    });
}

QString revisitCheck(const RevisitEntries& e, const CaptionOf& caption)
{
    return firstRefusal({
        {blank(e.saleMan), QStringLiteral("请选择 经手人")},
        {blank(e.date), QStringLiteral("请选择 ") + caption(QStringLiteral("Cust_ReVisit_Date"))},
        {blank(e.type), QStringLiteral("请选择 ") + caption(QStringLiteral("Cust_ReVisit_Type"))},
        {blank(e.content),
         QStringLiteral("请填写 ") + caption(QStringLiteral("Cust_ReVisit_Content"))},
    });
}

} // namespace CustomerRules
