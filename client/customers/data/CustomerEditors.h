#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QWidget;
class TDM_CustManageForm;

namespace kestrel {
class DataSet;
}

// The editors the customer windows open, each filled in by the unit that builds it when
// the program starts. An entry left empty is not part of this build: whatever offers it
// stays disabled.
struct CustomerEditors
{
    // The customer editor: actionCode 0 new (appended to customers), 1 edit of the current
    // row; custManageForm: the customer window whose tabs the editor shows, custQueryForm:
    // the query window whose sets fill the editor's own tabs (either may be null). Gives the
    // key of the customer saved, empty when none was.
    static inline std::function<QString(TDM_CustManageForm& module, kestrel::DataSet& customers,
                                        int actionCode, QWidget* custManageForm,
                                        QWidget* custQueryForm)>
        customer;
    // The customer editor (edit) on the customer of that key, loaded with its records for the
    // editor alone, with a tab menu of its own (the call notice's and the contact manager's).
    static inline std::function<void(TDM_CustManageForm& module, const QString& custId,
                                     QWidget* parent, bool openedByCall)>
        customerOf;
    // The editor of a tab's records (index = tab): actionCode 0 new, 1 edit of the current
    // row of records; customers positioned on the customer.
    using TabEditor = std::function<void(TDM_CustManageForm& module, kestrel::DataSet& customers,
                                         kestrel::DataSet& records, int actionCode)>;
    static inline std::array<TabEditor, 13> tab;
    // The share editor: for one customer (custId, its sharers chosen already) or for the
    // listed customers (custIds, nobody chosen: whom each shares with is not one answer).
    static inline std::function<void(const QString& custId, const QStringList& custIds)> share;
    // The hidden-column chooser and the classification-dimension dialog, modal.
    static inline std::function<void(QWidget* parent)> chooseColumns;
    static inline std::function<void(QWidget* parent)> chooseDimension;

    static void clear()
    {
        customer = {};
        customerOf = {};
        tab = {};
        share = {};
        chooseColumns = {};
        chooseDimension = {};
    }
};
