#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TDM_ClientForm;
class TelRecordConditions;

namespace kestrel {
class DataSet;
}

// The call list and its statistics as the call statistics window works them: the shared
// wkt_Cust_Tel_Record and wkt_Cust_Tel_RecordGroup of the tools module, marking calls read
// and deleting them one server call each, and linking a call to a contact record of the
// customer module.
class TelRecordData
{
public:
    explicit TelRecordData(TDM_ClientForm& client);

    kestrel::DataSet& calls() const { return *m_calls; }
    kestrel::DataSet& groups() const { return *m_groups; }
    TDM_ClientForm& client() const { return m_client; }

    // Opens both data sets on the conditions, the statistics grouped by groupField (one of
    // the names the statistics query declares).
    void Open(const TelRecordConditions& list, const QString& groupField);

    // Progress text of a walk, shown while it runs.
    using Progress = std::function<void(const QString& text)>;
    // Each listed call that the list still holds is marked read (the flag written as 1) in
    // its own update call. Stops at the first refusal, leaving that call unread; the number
    // marked.
    int MarkRead(const QStringList& keys, const Progress& progress);
    // Each listed call that the list still holds is deleted on the server and, once the
    // server took it, dropped from the list without a pending change. Stops at the first
    // refusal; the number deleted.
    int DeleteCalls(const QStringList& keys, const Progress& progress);
    // The keys of the list's rows (every row when rows is empty and all is true).
    QStringList KeysOfRows(const QList<int>& rows) const;
    QStringList AllKeys() const;

    // "添加联系记录": a new contact record of the call's customer; the saved record is linked
    // to the call. False when the customer is not among the user's, nothing was saved or
    // the link was refused.
    bool AddContactRecord(QWidget* parent);
    // "编辑联系记录": the linked contact record in its editor. When it cannot be shown, the
    // link is dropped only if the contact record is gone on the server.
    bool EditContactRecord(QWidget* parent);

private:
    // Runs onRow on each listed call the list still holds, with its progress text; stops
    // when onRow fails. The number done.
    int Walk(const QStringList& keys, const Progress& progress, const char* total,
             const char* current, const std::function<bool()>& onRow);
    kestrel::DataSet* customerSet(const QString& name) const;
    bool openCustomerSets() const;
    bool writeKeepId(const QVariant& keepId);

    TDM_ClientForm& m_client;
    QObject m_views;                // owns the two views below
    kestrel::DataSet* m_calls;      // this window's view of the shared call records
    kestrel::DataSet* m_groups;     // and of their statistics
};
