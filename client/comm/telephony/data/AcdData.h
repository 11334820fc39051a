#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The ACD groups and their extensions: the shared data sets wkt_ACD_TypeManage and
// wkt_ACD_DetailManage of the base-data module, which stay open once opened, and what the
// ACD window and its editors do with them.
class AcdData
{
public:
    explicit AcdData(TDM_ClientForm& client);

    kestrel::DataSet& groups() const { return *m_groups; }
    kestrel::DataSet& extensions() const { return *m_extensions; }
    TDM_ClientForm& client() const { return m_client; }

    // Opens each data set that is closed, without conditions.
    void Open();
    // Shows the extensions of the group named name; a name no group holds (the tree's root)
    // shows them all. True when the group was found (and is the current group).
    bool ShowGroup(const QString& name);
    // The extensions of the group named name, from every extension whatever group the ACD
    // window shows; raises ClientError "无法定位：" + label when no group has that name.
    QStringList ExtensionsOf(const QString& name, const QString& label) const;

    // The group editor: a new row with a new key (action 0) or the current group.
    void LoadGroup(int action);
    QString CheckGroup(const QString& name, const QString& label) const;
    void SaveGroup(); // raises ClientError when the server refuses
    void CancelGroup();
    // Deletes the current group when the extensions shown (its own) are none; otherwise the
    // refusal's text. A failed delete is reported by the client and undone here.
    QString DeleteGroup();

    void LoadExtension(int action);
    QString CheckExtension(const QString& phone, const QString& groupText,
                           const QString& phoneLabel) const;
    void SaveExtension();
    void CancelExtension();
    bool DeleteExtension();

    // The custom caption of a table or field.
    QString tableCaption(const QString& table) const;
    QString fieldCaption(const QString& field) const;

private:
    static void cancelAll(kestrel::DataSet& dataSet);

    TDM_ClientForm& m_client;
    QObject m_views;               // owns the two views below
    kestrel::DataSet* m_groups;     // this window's view of the ACD groups
    kestrel::DataSet* m_extensions; // and of their extensions
};
