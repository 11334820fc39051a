#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The conditions, checks and menu enabling of the competitor windows, apart from any
// widget. Check functions return the message for the information dialog, or an empty
// text; the first failing rule wins.
class CompetitorRules
{
public:
    // A caption by name (a field's or a table's custom caption).
    using Caption = std::function<QString(const QString& name)>;
    // Other rows of the typed name (within the competitor for its lists).
    using Duplicates = std::function<int(const QString& name)>;

    // --- the six lists hanging off a competitor, in tab order -----------------------
    static constexpr int TabCount = 6;
    static constexpr int DocumentsTab = 4;
    static QString tabTable(int tab);      // Competitor_Product, ...
    static QString tabKey(int tab);        // Competitor_Product_ID, ...
    static QString tabDataSet(int tab);    // pmx_Competitor_Product, ...
    static QString tabRightClass(int tab); // rotCompetitor_Product, ...
    static QString tabDesignCaption(int tab);
    // Every table whose rows a competitor's deletion takes, in deletion order.
    static QStringList cascadeTables();
    // The filter that shows one competitor's rows in a list.
    static QString childFilter(const QString& competitorId);

    // --- menus ----------------------------------------------------------------------
    // Whether the user holds a right: class, kind (0 operation, 2 system), action (0 insert,
    // 1 edit, 2 delete).
    using HasRight = std::function<bool(const QString& rightClass, int kind, int action)>;
    struct Menu
    {
        bool add = false;
        bool edit = false;
        bool remove = false;
        bool share = false; // competitor menu
        bool open = false;  // tab menu (documents)
        bool operator==(const Menu&) const = default;
    };
    static Menu competitorMenu(const HasRight& has, bool competitorsEmpty);
    // documentsReady: the document picker and opener are part of this build.
    static Menu tabMenu(int tab, const HasRight& has, bool competitorsEmpty, bool tabEmpty,
                        bool documentsReady);

    // --- checks ---------------------------------------------------------------------
    struct CompetitorInput
    {
        QString name;
        bool levelChosen = false;
        bool kindChosen = false;
        bool celebrityChosen = false;
        QString email;
    };
    static QString checkCompetitor(const CompetitorInput& input, const Caption& fieldCaption,
                                   const Caption& tableCaption, const Duplicates& duplicatesOf);
    static QString checkProduct(const QString& name, bool typeChosen, const Caption& fieldCaption,
                                const Caption& tableCaption, const Duplicates& duplicatesOf);
    static QString checkOrgan(const QString& name, bool kindChosen, bool forceChosen,
                              const QString& email, const Caption& fieldCaption,
                              const Caption& tableCaption, const Duplicates& duplicatesOf);
    struct AgentInput
    {
        QString name;
        bool kindChosen = false;
        bool abilityChosen = false;
        bool experienceChosen = false;
        bool regionChosen = false;
        bool cityChosen = false;
        QString email;
    };
    static QString checkAgent(const AgentInput& input, const Caption& fieldCaption,
                              const Caption& tableCaption, const Duplicates& duplicatesOf);
    static QString checkActivity(const QString& title, bool forceChosen, const QString& content,
                                 const Caption& fieldCaption, const Caption& tableCaption);
    static QString checkDevelop(const QString& writer, const QString& date, const QString& summary,
                                const Caption& fieldCaption);
};
