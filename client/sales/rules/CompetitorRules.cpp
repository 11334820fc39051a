/*
 * Holds the rules behind the competitor screens: the names derived for each detail tab, the menu
 * entries that rights and empty lists leave available, and the checks on input before it is saved.
 * Tab names all come from one table indexed by tab number. Rights, captions and duplicate counts
 * come in as callables, so the code here reads no data itself. Each check stops at the first
 * failure and returns its message; an empty string means the input passed.
 */
#include "CompetitorRules.h"

#include <RightsModel.h>
#include <TextChecks.h>
#include <WriteRules.h>

namespace {

struct Tab
{
    const char* table;
    const char* caption;
};

// The position in this table is the tab number, so the rows must stay in the order of the tab
// constants. Table names are read as Latin-1 and must stay ASCII; captions are read as UTF-8.
constexpr Tab kTabs[CompetitorRules::TabCount] = {
    {"Competitor_Product", "产品"},      {"Competitor_Organ", "分支机构"},
    {"Competitor_Agent", "代理商"},      {"Competitor_Activity", "市场活动"},
    {"Competitor_Document", "相关文档"}, {"Competitor_Develop", "发展情况"}};

// Starts with a space because it is appended directly to a caption.
const QString kEmpty = QStringLiteral(" 不能为空！请检查。");
const QString kBadEmail = QStringLiteral("电子邮件格式不正确！请检查！");

QString pleaseChoose(const QString& caption)
{
    return QStringLiteral("请选择 ") + caption + QStringLiteral(" ！");
}

QString exists(const QString& name)
{
    return QStringLiteral("'") + name + QStringLiteral("'已经存在！请检查。");
}

// An empty address is accepted, which keeps the e-mail field optional in the checks that use this.
bool badEmail(const QString& email)
{
    return !email.isEmpty() && !kestrel::IsValidEmail(email);
}

} // namespace

// A tab number outside 0 to TabCount - 1 gives an empty string. The key, data set and right class
// below test for that, so a bad number never yields a bare prefix or suffix.
QString CompetitorRules::tabTable(int tab)
{
    return tab >= 0 && tab < TabCount ? QString::fromLatin1(kTabs[tab].table) : QString();
}

// The key is the table name plus "_ID": tab 0 gives "Competitor_Product_ID".
QString CompetitorRules::tabKey(int tab)
{
    const QString table = tabTable(tab);
    return table.isEmpty() ? table : table + QStringLiteral("_ID");
}

QString CompetitorRules::tabDataSet(int tab)
{
    const QString table = tabTable(tab);
    return table.isEmpty() ? table : QStringLiteral("pmx_") + table;
}

// Tab 0 gives "rotCompetitor_Product", the class tabMenu() asks the rights for.
QString CompetitorRules::tabRightClass(int tab)
{
    const QString table = tabTable(tab);
    return table.isEmpty() ? table : QStringLiteral("rot") + table;
}

QString CompetitorRules::tabDesignCaption(int tab)
{
    return tab >= 0 && tab < TabCount ? QString::fromUtf8(kTabs[tab].caption) : QString();
}

// Written out rather than built from kTabs, since Competitor_CustList and Competitor_Sale_Man_List
// have no tab. A table added to kTabs has to be added here as well, before Competitor.
QStringList CompetitorRules::cascadeTables()
{
    // The rows that hang off the competitor first, the competitor itself last.
    return {QStringLiteral("Competitor_Activity"), QStringLiteral("Competitor_Agent"),
            QStringLiteral("Competitor_CustList"), QStringLiteral("Competitor_Develop"),
            QStringLiteral("Competitor_Document"), QStringLiteral("Competitor_Organ"),
            QStringLiteral("Competitor_Product"),  QStringLiteral("Competitor_Sale_Man_List"),
            QStringLiteral("Competitor")};
}

// Quotes in the id are doubled so that they stay inside the literal: A'1 becomes
// Competitor_ID='A''1'. The id is copied first because replace() changes the string in place.
QString CompetitorRules::childFilter(const QString& competitorId)
{
    return QStringLiteral("Competitor_ID='") + QString(competitorId).replace('\'', "''") +
           QLatin1Char('\'');
}

CompetitorRules::Menu CompetitorRules::competitorMenu(const HasRight& has, bool competitorsEmpty)
{
    // What the menu offers is what the competitor table's rights let through.
    const QString table = QStringLiteral("Competitor");
    Menu m;
    m.add = RightsModel::TableAllows(has, table, kestrel::WriteRule::Insert);
    m.edit = RightsModel::TableAllows(has, table, kestrel::WriteRule::Update) && !competitorsEmpty;
    m.remove =
        RightsModel::TableAllows(has, table, kestrel::WriteRule::Delete) && !competitorsEmpty;
    // Sharing has a right class of its own instead of following the table's rights. Like edit and
    // remove it needs a competitor in the list, while add does not.
    m.share = has(QStringLiteral("rotShareCompetitor"), 2, 0) && !competitorsEmpty;
    return m;
}

CompetitorRules::Menu CompetitorRules::tabMenu(int tab, const HasRight& has, bool competitorsEmpty,
                                               bool tabEmpty, bool documentsReady)
{
    const QString cls = tabRightClass(tab);
    Menu m;
    // Documents are linked and opened through the document picker of another area: without
    // it the documents tab offers nothing.
    if (cls.isEmpty() || competitorsEmpty || (tab == DocumentsTab && !documentsReady))
        return m;
    // The third argument selects the action: 0 add, 1 edit, 2 remove. Adding works on an empty
    // tab; the others need a row.
    m.add = has(cls, 0, 0);
    m.edit = has(cls, 0, 1) && !tabEmpty;
    m.remove = has(cls, 0, 2) && !tabEmpty;
    // Opening a document has no separate right and uses the one for editing.
    m.open = tab == DocumentsTab && has(cls, 0, 1) && !tabEmpty;
    return m;
}

// Checks run in a fixed order, so with several mistakes the user sees one message at a time. The
// duplicate count comes last and is asked for only when the rest has passed.
QString CompetitorRules::checkCompetitor(const CompetitorInput& input, const Caption& fieldCaption,
                                         const Caption& tableCaption,
                                         const Duplicates& duplicatesOf)
{
    const QString nameCaption = fieldCaption(QStringLiteral("Competitor_Name"));
    if (input.name.trimmed().isEmpty())
        return nameCaption + kEmpty;
    if (!input.levelChosen)
        return tableCaption(QStringLiteral("Competitor_Level")) + kEmpty;
    if (!input.kindChosen)
        return tableCaption(QStringLiteral("Competitor_Kind")) + kEmpty;
    if (!input.celebrityChosen)
        return tableCaption(QStringLiteral("Competitor_Celebrity")) + kEmpty;
    if (badEmail(input.email))
        return kBadEmail;
    // An empty duplicatesOf skips this check. Any count above 0 refuses the name, so when an
    // existing record is edited the count must leave that record out. The name is passed as typed,
    // untrimmed.
    if (duplicatesOf && duplicatesOf(input.name) > 0)
        return nameCaption + QLatin1Char('\n') + QLatin1Char('\'') + input.name +
               QLatin1Char('\'') + QLatin1Char('\n') + QStringLiteral("已经存在！请检查。");
    return {};
}

// The order is name, type, duplicates. A missing type is answered with a request to choose, not
// with the "must not be empty" text used for the name.
QString CompetitorRules::checkProduct(const QString& name, bool typeChosen,
                                      const Caption& fieldCaption, const Caption& tableCaption,
                                      const Duplicates& duplicatesOf)
{
    if (name.trimmed().isEmpty())
        return fieldCaption(QStringLiteral("Competitor_Product_Name")) + kEmpty;
    if (!typeChosen)
        return pleaseChoose(tableCaption(QStringLiteral("Product_Type")));
    if (duplicatesOf && duplicatesOf(name) > 0)
        return exists(name);
    return {};
}

// The choices are checked before the e-mail format, and duplicates last, again only if a counter
// was given.
QString CompetitorRules::checkOrgan(const QString& name, bool kindChosen, bool forceChosen,
                                    const QString& email, const Caption& fieldCaption,
                                    const Caption& tableCaption, const Duplicates& duplicatesOf)
{
    if (name.trimmed().isEmpty())
        return fieldCaption(QStringLiteral("Competitor_Organ_Name")) + kEmpty;
    if (!kindChosen)
        return pleaseChoose(tableCaption(QStringLiteral("Competitor_Kind")));
    if (!forceChosen)
        return pleaseChoose(tableCaption(QStringLiteral("Competitor_Force")));
    if (badEmail(email))
        return kBadEmail;
    if (duplicatesOf && duplicatesOf(name) > 0)
        return exists(name);
    return {};
}

QString CompetitorRules::checkAgent(const AgentInput& input, const Caption& fieldCaption,
                                    const Caption& tableCaption, const Duplicates& duplicatesOf)
{
    if (input.name.trimmed().isEmpty())
        return fieldCaption(QStringLiteral("Competitor_Agent_Name")) + kEmpty;
    // The list order decides which missing choice is reported first: with both ability and city
    // missing, the message names ability. City takes its caption from a field, the other four from
    // tables.
    const QList<std::pair<bool, QString>> choices{
        {input.kindChosen, tableCaption(QStringLiteral("Competitor_Kind"))},
        {input.abilityChosen, tableCaption(QStringLiteral("Competitor_Agent_Ability"))},
        {input.experienceChosen, tableCaption(QStringLiteral("Competitor_Agent_Experience"))},
        {input.regionChosen, tableCaption(QStringLiteral("Base_Cust_Region"))},
        {input.cityChosen, fieldCaption(QStringLiteral("Base_Cust_Area_City"))}};
    for (const auto& [chosen, caption] : choices) {
        if (!chosen)
            return pleaseChoose(caption);
    }
    if (badEmail(input.email))
        return kBadEmail;
    if (duplicatesOf && duplicatesOf(input.name) > 0)
        return exists(input.name);
    return {};
}

// No duplicate check here, so titles may repeat. The title is trimmed before the test but the
// content is not: content of blanks alone passes.
QString CompetitorRules::checkActivity(const QString& title, bool forceChosen,
                                       const QString& content, const Caption& fieldCaption,
                                       const Caption& tableCaption)
{
    if (title.trimmed().isEmpty())
        return fieldCaption(QStringLiteral("Competitor_Activity_Title")) +
               QStringLiteral(" 不能为空！");
    if (!forceChosen)
        return pleaseChoose(tableCaption(QStringLiteral("Competitor_Force")));
    if (content.isEmpty())
        return fieldCaption(QStringLiteral("Competitor_Activity_Content")) +
               QStringLiteral(" 不能为空！");
    return {};
}

// The three texts are tested only for being empty; the date's format is not examined. Writer and
// date ask for a choice, the summary for typed input.
QString CompetitorRules::checkDevelop(const QString& writer, const QString& date,
                                      const QString& summary, const Caption& fieldCaption)
{
    if (writer.isEmpty())
        return pleaseChoose(fieldCaption(QStringLiteral("User_Sale_Man_Name")));
    if (date.isEmpty())
        return pleaseChoose(fieldCaption(QStringLiteral("Competitor_Develop_Date")));
    if (summary.isEmpty())
        return fieldCaption(QStringLiteral("Competitor_Develop_Summarize")) +
               QStringLiteral(" 不能为空！请输入。");
    return {};
}
