#pragma once

#include "StoredDocument.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

namespace kestrel {
class DataSet;
}

// The dialogs one area opens of another. Each area fills the entries it builds at start-up
// (its RegisterXxxWindows, as the core fills CoreHooks), so an area's windows open another
// area's dialogs without linking it; an entry left empty means that dialog is not part of
// this build, and whatever offers it stays disabled (OpenerBinding).
struct AreaOpeners
{
    // --- customer management ----------------------------------------------------------
    // The customer picker, modal; true with the chosen customer's Cust_ID and Cust_Name.
    static inline std::function<bool(QWidget* parent, QString& custId, QString& custName)>
        pickCustomer;
    // The opportunity picker over the user's own opportunities, modal; true with the chosen
    // Cust_SaleWren_Name.
    static inline std::function<bool(QWidget* parent, QString& name)> pickOpportunity;
    // The staff picker captioned caption, modal; true with the chosen users' names joined
    // with "," (empty when none was chosen).
    static inline std::function<bool(QWidget* parent, const QString& caption, QString& names)>
        pickStaff;
    // A new customer query window, its first condition (Cust_Name contains) set and run.
    static inline std::function<void(const QString& custName)> queryCustomerByName;
    // The customer editor for a new customer whose Cust_Phone is the caller's number.
    static inline std::function<void(QWidget* parent, const QString& callerNumber)>
        newCustomerForCaller;
    // The contact-person editor for a new person of the current customer, the caller's
    // number written into the person's mobile and work numbers.
    static inline std::function<void(QWidget* parent, const QString& callerNumber)>
        newContactForCaller;
    // The editors on an incoming call's caller, as the call notice found him: the customer
    // editor on wkt_CustManageOne (the open customer window's tabs re-filtered on him) and
    // the contact-person editor on wkt_CustManageOne and wkt_Cust_Bond_Man_ManageOne.
    static inline std::function<void(QWidget* parent)> editCallingCustomer;
    static inline std::function<void(QWidget* parent)> editCallingContact;
    // The contact-record editor on the customer module's pmx_CustManage, pmx_Cust_Keep and
    // pmx_Cust_Bond_Man: actionCode 0 a new record of the current customer (date and
    // contact person preset), 1 the current record. The saved record's key, empty when none.
    static inline std::function<QString(QWidget* parent, int actionCode, const QString& trackDate,
                                        const QString& contactName)>
        contactRecordEditor;

    // --- sales ------------------------------------------------------------------------
    // The sales order editor for a new order of the customer.
    static inline std::function<void(QWidget* parent, const QString& custId)> newSalesOrder;
    // The sales and purchase order editors on orders (actionCode 0 new, appended; 1 edit of
    // the current row), customers positioned on the order's customer.
    using OrderEditor = std::function<void(QWidget* parent, kestrel::DataSet& customers,
                                           kestrel::DataSet& orders, int actionCode)>;
    static inline OrderEditor saleOrderEditor;
    static inline OrderEditor stockOrderEditor;
    // The expense sheet editor for a new sheet of the customer.
    static inline std::function<void(QWidget* parent, const QString& custId,
                                     const QString& custName)>
        newExpenseSheet;
    // The expense sheet editor on sheets (a list of pmx_Cust_Expenses rows): actionCode 0
    // appends a sheet for the customer custName, 1 edits the current one.
    static inline std::function<void(QWidget* parent, kestrel::DataSet& sheets, int actionCode,
                                     const QString& custName)>
        expenseSheet;
    // The product picker, modal, over the rows of source: item kind 0 products (key
    // Product_ID), 1 competitor products (key Competitor_Product_ID). True when a row was
    // picked; source then stands on it.
    static inline std::function<bool(QWidget* parent, kestrel::DataSet& source, int itemKind)>
        pickGoods;

    // --- communication desk -----------------------------------------------------------
    // The mail composer (mode 0: a new mail from the account configOrMailId, sent from
    // senderEMail, to the comma list recipients).
    static inline std::function<void(int mode, const QString& senderEMail,
                                     const QString& configOrMailId, const QString& recipients)>
        sendMail;
    // The send-SMS and send-fax dialogs with their numbers, one a line.
    static inline std::function<void(const QString& numbers)> sendSms;
    static inline std::function<void(const QString& numbers)> sendFax;
    // The dialling dialog for a number from the user's own extension.
    static inline std::function<void(QWidget* parent, const QString& phoneNumber)> dialNumber;
    // The dial pad (action code 0), modal, owned by parent.
    static inline std::function<void(QWidget* parent)> dialPad;
    // The quick-dial dialog for service and technical staff.
    static inline std::function<void(QWidget* parent)> quickDial;
    // The call-transfer dialog.
    static inline std::function<void(QWidget* parent)> transferCall;
    // The new-caller dialog for an unknown caller's number.
    static inline std::function<void(QWidget* parent, const QString& callerNumber)> newCaller;
    // The current call record, shown read-only.
    static inline std::function<void(QWidget* parent)> showCallRecord;
    // The call-record picker; true with the chosen record's type, number and extension.
    static inline std::function<bool(QString& type, QString& phone, QString& childPhone)>
        pickCallRecord;

    // --- office and tools -------------------------------------------------------------
    // The memo editor for a new memo linked to the customer, at that date and time.
    static inline std::function<void(const QString& custId, const QString& custName,
                                     const QDateTime& when)>
        newCustomerMemo;
    // The contract editor for a new contract of the current customer of customers.
    static inline std::function<void(QWidget* parent, kestrel::DataSet& customers)> newContract;
    // The document picker's choice written into the current row of links (in insert or
    // edit state); openOnly: the row's document opened instead. True when one was chosen.
    static inline std::function<bool(kestrel::DataSet& links, bool openOnly)> linkDocument;
    // The memo editor on the user's memo with that Calendar_ID; false when he has none.
    static inline std::function<bool(const QString& calendarId)> editMemo;
    // The document picker, modal; an empty document when cancelled.
    static inline std::function<StoredDocument()> pickDocument;
    // That memo deleted on the server (the alarm paused meanwhile); false when the user has
    // no such memo or the server refused.
    static inline std::function<bool(const QString& calendarId)> deleteMemo;
    // A stored document saved into the temporary folder and opened with its application.
    static inline std::function<void(const QString& documentId, const QString& documentName)>
        openStoredDocument;

    // Empties every entry (tests).
    static void clear()
    {
        pickCustomer = {};
        queryCustomerByName = {};
        newCustomerForCaller = {};
        newContactForCaller = {};
        editCallingCustomer = {};
        editCallingContact = {};
        contactRecordEditor = {};
        newSalesOrder = {};
        saleOrderEditor = {};
        stockOrderEditor = {};
        newContract = {};
        linkDocument = {};
        newExpenseSheet = {};
        expenseSheet = {};
        pickGoods = {};
        sendMail = {};
        sendSms = {};
        sendFax = {};
        dialNumber = {};
        dialPad = {};
        quickDial = {};
        transferCall = {};
        newCaller = {};
        showCallRecord = {};
        pickCallRecord = {};
        newCustomerMemo = {};
        editMemo = {};
        deleteMemo = {};
        pickDocument = {};
        openStoredDocument = {};
    }
};
