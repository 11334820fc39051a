#include "CustomerRules.h"

#include <ClientError.h>
#include <DataSet.h>
#include <FilterExpression.h>

#include <array>

namespace CustomerRules {

namespace {

struct TabInfo
{
    const char* rightClass;
    const char* captionKey;
    const char* caption;
};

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

bool validTab(int tab)
{
    return tab >= 0 && tab < kTabCount;
}

bool longerThan(const QString& text, int length)
{
    return text.size() > length;
}

} // namespace

CustomerMenuGuards customerMenuGuards(const RightCheck& has, bool listEmpty, bool ownsCurrent)
{
    const QString customers = QStringLiteral("rotCustomers");
    CustomerMenuGuards g;
    g.newCustomer = has(customers, kOperation, kInsert);
    g.editCustomer = !listEmpty && has(customers, kOperation, kEdit);
    g.deleteCustomer = !listEmpty && has(customers, kOperation, kDelete);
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

TabMenuGuards tabMenuGuards(int tab, const RightCheck& has, bool listEmpty, bool tabEmpty,
                            bool telephonyOn, bool recordingConnected)
{
    TabMenuGuards g;
    if (!validTab(tab) || tab == kMoveTab || listEmpty)
        return g;
    const QString rightClass = tabRightClass(tab);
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
        g.playback = g.callView && recordingConnected;
    }
    return g;
}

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

std::optional<TreeDimension> dimensionFor(const QString& fieldName)
{
    const QString table = fieldName.trimmed().isEmpty() ? QStringLiteral("Base_Cust_Rate")
                                                        : fieldName.trimmed();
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

QString mailFilter(const QString& custId, const QString& field)
{
    const QString nonEmpty = field + QStringLiteral("<>''");
    if (custId.isEmpty())
        return nonEmpty;
    return customerFilter(custId) + QStringLiteral(" and ") + nonEmpty;
}

QString customerSmsNumber(const QString& back, const QString& phones)
{
    if (back.size() >= 8)
        return back;
    for (const QString& phone : phones.split(QLatin1Char(','))) {
        if (phone.startsWith(QLatin1Char('1')) && longerThan(phone, 10))
            return phone;
    }
    return QString();
}

QString contactMobile(const QString& mobile)
{
    return mobile.size() == 11 ? mobile : QString();
}

QString faxNumber(const QString& fax)
{
    return longerThan(fax, 6) ? fax : QString();
}

namespace {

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

QStringList contactMobiles(const kestrel::DataSet& contacts, const QString& custId)
{
    return collect(contacts, [&custId](const kestrel::RecordRef& r) {
        if (!custId.isEmpty() && r.text(u"Cust_ID") != custId)
            return QString();
        return contactMobile(r.text(u"Cust_Bond_Man_Mobile"));
    });
}

QStringList faxNumbers(const kestrel::DataSet& customers)
{
    return collect(customers,
                   [](const kestrel::RecordRef& r) { return faxNumber(r.text(u"Cust_Fax")); });
}

QString mailRecipients(const kestrel::DataSet& dataSet, const QString& field, const QString& custId)
{
    if (!dataSet.isActive())
        return QString();
    kestrel::DataSet copy;
    copy.copyFrom(dataSet, false);
    copy.setFilter(mailFilter(custId, field));
    copy.setFiltered(true);
    return collect(copy, [&field](const kestrel::RecordRef& r) { return r.text(field); })
        .join(QLatin1Char(','));
}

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

QString joinPhones(const QStringList& items)
{
    QStringList numbers;
    for (const QString& item : items) {
        if (!item.trimmed().isEmpty())
            numbers << item.trimmed();
    }
    return numbers.join(QLatin1Char(','));
}

int addPhone(QStringList& items, const QString& text)
{
    const QString number = text.trimmed();
    if (number.isEmpty())
        return -1;
    const int placeholder = int(items.indexOf(phonePlaceholder()));
    if (placeholder >= 0) {
        items.insert(placeholder, number);
        return placeholder;
    }
    items << number;
    return int(items.size()) - 1;
}

bool removePhone(QStringList& items, const QString& text)
{
    const QString number = text.trimmed();
    if (number.isEmpty())
        return false;
    return items.removeOne(number);
}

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
    return index == 30 ? QStringLiteral("备注") : QString();
}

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
    if (index < 0 || index >= int(customerGridFields().size()))
        throw ClientError(QStringLiteral("列索引 %1 超出范围").arg(index));
    return index;
}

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
