/*
 * Rules for importing customer and contact rows: they check what was entered about a source, build
 * ODBC connection strings, pair source columns with target columns and convert source texts for
 * storing. Nothing is kept between calls; captions, file checks and lookup keys come in through
 * callbacks. The target lists feed the mapping: initialMapping proposes a source for each target,
 * and customerColumnOf leads from a caption back to its column. For the values, lookupValue finds
 * a key by name, while columnValue checks dates and lengths. The page and start checks answer with
 * a message for the user, and an empty one means go on.
 */
#include "LoadDataRules.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Begins with the quote that closes the file name opened in fileCheck.
const QString kExists = QStringLiteral("'并不存在！请检查。");

// Shared by the Access and Excel pages. The empty name is tested first, so fileExists is never
// asked about one.
QString fileCheck(const QString& file, const QString& emptyText,
                  const std::function<bool(const QString&)>& fileExists)
{
    if (file.isEmpty())
        return emptyText;
    if (!fileExists(file))
        return QStringLiteral("文件'") + file + kExists;
    return {};
}

// A row with a null nameField is a plain field; customerTargets branches on that pointer, so a
// lookup row must set it.
struct CustomerTarget
{
    const char* name;  // field, or table of a lookup
    const char* column;
    const char* nameField; // lookups: the name looked up
};

// Grid order.
const CustomerTarget kCustomerTargets[] = {
    {"Cust_Name", "Cust_Name", nullptr},
    {"Cust_Phone", "Cust_Phone", nullptr},
    {"Cust_Fax", "Cust_Fax", nullptr},
    {"Cust_Mail", "Cust_Mail", nullptr},
    {"Cust_PostCode", "Cust_PostCode", nullptr},
    {"Cust_Address", "Cust_Address", nullptr},
    {"Cust_HomePage", "Cust_HomePage", nullptr},
    {"Cust_RegTime", "Cust_RegTime", nullptr},
    {"Cust_Back", "Cust_Back", nullptr},
    {"Cust_Back_Open", "Cust_Back_Open", nullptr},
    {"Cust_TaxNo", "Cust_TaxNo", nullptr},
    {"Cust_Memo", "Cust_Memo", nullptr},
    {"Base_Cust_Rate", "Base_Cust_Rate_ID", "Base_Cust_Rate_Name"},
    {"Base_Cust_Habit", "Base_Cust_Habit_ID", "Base_Cust_Habit_Name"},
    {"Base_Cust_Type", "Base_Cust_Type_ID", "Base_Cust_Type_Name"},
    {"Base_Cust_Source", "Base_Cust_Source_ID", "Base_Cust_Source_Name"},
    {"Base_Cust_Trade", "Base_Cust_Trade_ID", "Base_Cust_Trade_Name"},
    {"Base_Cust_Area", "Base_Cust_Area_ID", "Base_Cust_Area_City"},
    {"Base_Cust_Region", "Base_Cust_Region_ID", "Base_Cust_Region_Name"},
};

// The order in which a caption is turned back into its column (indexes into the above).
constexpr int kCaptionOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 8, 9, 10, 11};

// Each name serves as the column written and as the key under which contactTargets asks for the
// caption.
const char* const kContactFields[] = {
    "Cust_Bond_Man_Name",      "Cust_Bond_Man_Sex",    "Cust_Bond_Man_Department",
    "Cust_Bond_Man_Func",      "Cust_Bond_Man_PhoneWork", "Cust_Bond_Man_Mobile",
    "Cust_Bond_Man_PhoneHome", "Cust_Bond_Man_Mail",   "Cust_Bond_Man_Address",
    "Cust_Bond_Man_MSN"};

} // namespace

// The position of a name is its SourceKind value, Excel being 3 in both, so the two lists must
// change together.
QStringList LoadDataRules::kindNames()
{
    return {QStringLiteral("MS SQLServer"), QStringLiteral("Access"), QStringLiteral("Oracle"),
            QStringLiteral("Excel"), QStringLiteral("其它")};
}

// Reports only the first thing missing, in the order of the tests.
QString LoadDataRules::checkSourcePage(const SourceInput& in,
                                       const std::function<bool(const QString&)>& fileExists)
{
    switch (in.kind) {
    case SqlServer:
        if (!in.systemLogin && in.user.isEmpty())
            return QStringLiteral("请输入用户名！");
        if (in.server.isEmpty())
            return QStringLiteral("请选择服务器名！");
        if (in.database.isEmpty())
            return QStringLiteral("请输入数据库名！");
        // A name of blanks only passes the test above, but sqlServerConnection trims the database
        // and would write an empty one.
        if (in.database.trimmed().isEmpty())
            return QStringLiteral("请输入数据库名称！");
        if (in.owner.isEmpty())
            return QStringLiteral("请输入所有者名！");
        return {};
    case Access:
        return fileCheck(in.file, QStringLiteral("请选择Access文件！"), fileExists);
    case Oracle:
        if (in.user.isEmpty())
            return QStringLiteral("请输入用户名！");
        if (in.service.isEmpty())
            return QStringLiteral("请输入服务名！");
        if (in.owner.isEmpty())
            return QStringLiteral("请输入所有者！");
        return {};
    case Excel:
        return fileCheck(in.file, QStringLiteral("请选择Execl文件！"), fileExists);
    case Other:
        return in.connection.isEmpty() ? QStringLiteral("请填写数据连接属性！") : QString();
    // Not a real kind; it gets no message, like a complete page.
    case KindCount:
        break;
    }
    return {};
}

QString LoadDataRules::odbcValue(const QString& value)
{
    static const QString special = QStringLiteral(";{}=");
    // A blank at either end also calls for braces, even when no special character occurs. An empty
    // value counts as plain.
    bool plain = !value.startsWith(u' ') && !value.endsWith(u' ');
    for (QChar c : value)
        plain = plain && !special.contains(c);
    if (plain)
        return value;
    QString escaped = value;
    // Inside braces a single "}" would end the value, so "a}b;c" becomes "{a}}b;c}".
    escaped.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}

QString LoadDataRules::oracleConnection(const QString& driver, const QString& user,
                                        const QString& password, const QString& service)
{
    // One arg call with four texts replaces all markers in a single pass. With chained calls, a
    // password containing "%4" would have the service put into it.
    return QStringLiteral("DRIVER=%1;UID=%2;PWD=%3;SERVER=%4;")
        .arg(odbcValue(driver), odbcValue(user), odbcValue(password), odbcValue(service));
}

QString LoadDataRules::sqlServerConnection(const QString& driver, const QString& server,
                                           const QString& database, const QString& user,
                                           const QString& password)
{
    // Only digits after the last colon or comma, at the very end, count as a port: "db1,1500"
    // gives SERVER=db1 and PORT=1500. Without a match the whole text is the host.
    static const QRegularExpression portSplit(QStringLiteral("[:,](\\d+)$"));
    const QRegularExpressionMatch port = portSplit.match(server);
    const QString host = port.hasMatch() ? server.left(port.capturedStart()) : server;
    QString text = QStringLiteral("DRIVER=%1;SERVER=%2;").arg(odbcValue(driver), odbcValue(host));
    // The capture holds digits only, so it needs no odbcValue.
    if (port.hasMatch())
        text += QStringLiteral("PORT=%1;").arg(port.captured(1));
    // The server's texts arrive as UTF-8, whatever the server's own code page.
    text += QStringLiteral("DATABASE=%1;UID=%2;PWD=%3;ClientCharset=UTF-8;")
                .arg(odbcValue(database.trimmed()), odbcValue(user), odbcValue(password));
    return text;
}

QString LoadDataRules::windowsLoginNote()
{
    return QStringLiteral("Linux上不能使用Windows身份验证，请输入SQL Server的用户名和密码。");
}

// Ranks by a part of the text, so a choice may carry more than the driver's name. Unicode gets 0,
// ANSI 2 and everything else 1: ANSI, SQLite3, Unicode comes back as Unicode, SQLite3, ANSI.
QStringList LoadDataRules::preferUnicodeDrivers(QStringList choices)
{
    auto rank = [](const QString& choice) {
        if (choice.contains(QLatin1String("PostgreSQL Unicode"), Qt::CaseInsensitive))
            return 0;
        if (choice.contains(QLatin1String("PostgreSQL ANSI"), Qt::CaseInsensitive))
            return 2;
        return 1;
    };
    // The sort must be stable, since choices of equal rank are to keep the order they came in.
    std::stable_sort(choices.begin(), choices.end(),
                     [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return choices;
}

QString LoadDataRules::ansiDriverNote(const QString& connection)
{
    if (!connection.contains(QLatin1String("PostgreSQL ANSI"), Qt::CaseInsensitive))
        return {};
    return QStringLiteral("PostgreSQL ANSI驱动读不出中文列名，请选择PostgreSQL Unicode驱动。");
}

QString LoadDataRules::accessConnection(const QString& driver, const QString& file,
                                        const QString& password)
{
    QString text = QStringLiteral("DRIVER=%1;DBQ=%2;").arg(odbcValue(driver), odbcValue(file));
    // With no password the attribute is left out altogether rather than written empty.
    if (!password.isEmpty())
        text += QStringLiteral("PWD=%1;").arg(odbcValue(password));
    return text;
}

QList<LoadDataRules::Target> LoadDataRules::customerTargets(const Caption& fieldCaption,
                                                            const Caption& tableCaption)
{
    QList<Target> targets;
    for (const CustomerTarget& t : kCustomerTargets) {
        const QString name = QString::fromLatin1(t.name);
        Target target;
        target.column = QString::fromLatin1(t.column);
        if (t.nameField) {
            target.caption = tableCaption(name);
            // Drops the five characters of "Base_", so "Base_Cust_Rate" reads from
            // "pmx_Cust_Rate". A lookup table added to the list must have that prefix.
            target.lookupSet = QStringLiteral("pmx_") + name.mid(5);
            target.lookupName = QString::fromLatin1(t.nameField);
            // The key field in the base data set has the same name as the customer column that
            // stores the key.
            target.lookupKey = target.column;
        } else {
            target.caption = fieldCaption(name);
        }
        targets << target;
    }
    return targets;
}

QList<LoadDataRules::Target> LoadDataRules::contactTargets(const Caption& fieldCaption)
{
    QList<Target> targets;
    for (const char* field : kContactFields) {
        Target target;
        target.column = QString::fromLatin1(field);
        target.caption = fieldCaption(target.column);
        targets << target;
    }
    return targets;
}

// Expects targets in the order customerTargets builds them, because kCaptionOrder holds positions
// in that list. The order matters when captions coincide: if Cust_Back (8) and Base_Cust_Rate (12)
// share one, the lookup wins, as 12 is tried before 8.
QString LoadDataRules::customerColumnOf(const QString& caption, const QList<Target>& targets)
{
    for (int index : kCaptionOrder) {
        // The bound lets a shorter list pass without reading beyond its end.
        if (index < targets.size() && targets[index].caption == caption)
            return targets[index].column;
    }
    return {};
}

// The comparison is exact, case included; a near match leaves the source empty.
QList<LoadDataRules::MappingRow> LoadDataRules::initialMapping(const QList<Target>& targets,
                                                              const QStringList& sourceColumns)
{
    QList<MappingRow> rows;
    for (const Target& target : targets)
        rows.append({target.caption,
                     sourceColumns.contains(target.caption) ? target.caption : QString()});
    return rows;
}

QString LoadDataRules::lookupValue(const QString& value, bool sourceKnown,
                                   const std::function<QString(const QString& name)>& locate)
{
    // Without a known source there is no name to look up, so the search goes straight to the
    // undecided row.
    if (sourceKnown) {
        const QString key = locate(value);
        if (!key.isEmpty())
            return key;
    }
    const QString undecided = locate(QStringLiteral("未确定"));
    return undecided.isEmpty() ? QStringLiteral("-1") : undecided;
}

QString LoadDataRules::checkStart(const QString& nameSource, const QString& nameCaption,
                                  const QStringList& sourceColumns, const QString& owner)
{
    // A chosen name is not enough; it must also be among the current source columns.
    if (nameSource.isEmpty() || !sourceColumns.contains(nameSource))
        return QStringLiteral("请选择客户信息中[") + nameCaption + QStringLiteral("]的源字段！");
    if (owner.isEmpty())
        return QStringLiteral("请选择所属人员！");
    return {};
}

QString LoadDataRules::noContactQuestion()
{
    return QStringLiteral(
        "联系人信息中[姓名]的源字段还没有确定，联系人的信息将无法导入！是否继续？");
}

bool LoadDataRules::isBlankName(const QString& name)
{
    return name.trimmed().isEmpty();
}

// Keys are in lower case because the argument is lowered before the search. A column not listed,
// such as Cust_Memo, yields the hash's default of 0, which columnValue takes as no limit.
int LoadDataRules::columnLength(const QString& column)
{
    // As the schema declares them.
    static const QHash<QString, int> lengths{
        {QStringLiteral("cust_name"), 200},
        {QStringLiteral("cust_phone"), 500},
        {QStringLiteral("cust_fax"), 100},
        {QStringLiteral("cust_mail"), 100},
        {QStringLiteral("cust_postcode"), 20},
        {QStringLiteral("cust_regtime"), 10},
        {QStringLiteral("cust_back"), 50},
        {QStringLiteral("cust_back_open"), 50},
        {QStringLiteral("cust_homepage"), 200},
        {QStringLiteral("cust_taxno"), 50},
        {QStringLiteral("cust_address"), 200},
        {QStringLiteral("cust_bond_man_name"), 50},
        {QStringLiteral("cust_bond_man_sex"), 10},
        {QStringLiteral("cust_bond_man_func"), 50},
        {QStringLiteral("cust_bond_man_department"), 100},
        {QStringLiteral("cust_bond_man_phonework"), 50},
        {QStringLiteral("cust_bond_man_phonehome"), 50},
        {QStringLiteral("cust_bond_man_mobile"), 50},
        {QStringLiteral("cust_bond_man_mail"), 100},
        {QStringLiteral("cust_bond_man_msn"), 100},
        {QStringLiteral("cust_bond_man_address"), 200},
    };
    return lengths.value(column.toLower());
}

QString LoadDataRules::normalDate(const QString& text)
{
    // Each separator is matched on its own, and a time may follow but is not captured: "2026/3/5
    // 8:30" gives "2026-03-05".
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ "
                       "T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = shape.match(trimmed);
    if (!m.hasMatch())
        m = compact.match(trimmed);
    if (!m.hasMatch())
        return {};
    // The patterns check only the shape; QDate rejects days that do not exist, such as 2026-02-30.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString LoadDataRules::columnValue(const QString& column, const QString& caption,
                                   const QString& text, QString* problem)
{
    // Cleared first, so a reason left from an earlier value cannot be taken for this one. The
    // pointer must not be null.
    problem->clear();
    if (column.compare(QLatin1String("Cust_RegTime"), Qt::CaseInsensitive) == 0 &&
        !text.trimmed().isEmpty()) {
        // Conversion has to come before the length check: "2026/3/5 08:30:00" has 17 characters,
        // over the column's 10, yet its date fits exactly.
        const QString date = normalDate(text);
        if (date.isEmpty())
            *problem = QStringLiteral("%1“%2”不是有效的日期").arg(caption, text);
        return date;
    }
    const int length = columnLength(column);
    // A text that is too long is refused, not cut; 200 characters pass for Cust_Name, 201 do not.
    if (length > 0 && text.size() > length) {
        *problem =
            QStringLiteral("%1超过%2个字符（有%3个）").arg(caption).arg(length).arg(text.size());
        return {};
    }
    return text;
}

QString LoadDataRules::refusalLine(const Refusal& refusal)
{
    QString line = QStringLiteral("第%1行").arg(refusal.row);
    // A blank name would leave empty brackets, so the line then shows only the row number and the
    // reason.
    if (!isBlankName(refusal.name))
        line += QStringLiteral("（%1）").arg(refusal.name);
    return line + QStringLiteral("：") + refusal.reason;
}

QString LoadDataRules::progressText(int total, int current)
{
    return QStringLiteral("共有%1笔, 系统正在处理第%2笔。 请稍等...").arg(total).arg(current);
}

QString LoadDataRules::resultText(const QStringList& duplicates, const QStringList& failed,
                                  const QList<Refusal>& refused, const Counts& counts)
{
    // The names must come before their sentence, which speaks of the customers above; the failed
    // ones follow theirs.
    QStringList lines = duplicates;
    if (!duplicates.isEmpty())
        lines << QStringLiteral("上述客户在系统中已经存在，所以无法导入上述客户的资料!");
    // The empty string becomes a blank line between the blocks. The numbers are printed as handed
    // in, not counted from the lists.
    lines << QString() << QStringLiteral("成功导入数据！")
          << QStringLiteral("共读取%1行，导入%2行，拒绝%3行，重复%4行。")
                 .arg(counts.read)
                 .arg(counts.imported)
                 .arg(counts.refused)
                 .arg(counts.duplicates);
    if (!refused.isEmpty()) {
        lines << QString() << QStringLiteral("下列行没有导入：");
        for (const Refusal& refusal : refused)
            lines << refusalLine(refusal);
    }
    if (!failed.isEmpty())
        lines << QString() << QStringLiteral("但下列客户在导入时出现错误，所以无法导入下列客户的资料：")
              << failed;
    return lines.join(u'\n');
}
