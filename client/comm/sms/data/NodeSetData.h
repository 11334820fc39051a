#pragma once

#include <TreeFill.h>

#include <QDateTime>
#include <QList>
#include <QString>

class TDM_ClientForm;
class TDM_ToolsForm;

namespace kestrel {
class DataSet;
}

// The loading and saving of the automatic-SMS rules: the categories (wkt_NodeSet_Type) and
// rules (wkt_NodeSet_Detail) of the tools module.
class NodeSetData
{
public:
    // Throws ClientError when the tools module is missing.
    explicit NodeSetData(TDM_ClientForm& client);

    TDM_ClientForm& client() const { return m_client; }
    kestrel::DataSet* types() const;
    kestrel::DataSet* rules() const;

    // Opens both sets by their named queries when they are closed.
    void openIfClosed();
    void reload();
    QList<TreeRow> typeRows() const;
    // The custom captions of the two tables.
    QString typeCaption() const;
    QString ruleCaption() const;

    // Moves to the category of that key; false for none (the root).
    bool locateType(const QString& typeId);
    // The rule list shows the rules of one category, or all with an empty key.
    void filterRules(const QString& typeId);
    int childCount(const QString& typeId) const;
    int ruleCount(const QString& typeId) const;

    void appendType(const QString& parentId);
    // Other categories of that name than the current one.
    int sameTypeNames(const QString& name);
    // Raises ClientError on a refusal (the editor stays open).
    void saveType();
    // Deletes the current category; the caller has checked it is empty.
    bool deleteCurrentType();

    // A new rule of the category, its count 0 and its time the server's.
    void appendRule(const QString& typeId, const QDateTime& serverNow);
    void saveRule();
    bool deleteCurrentRule();

    static void discard(kestrel::DataSet* dataSet);

private:
    TDM_ClientForm& m_client;
    TDM_ToolsForm* m_tools;
};
