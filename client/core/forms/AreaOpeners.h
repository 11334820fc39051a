#pragma once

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
    // A new customer query window, its first condition (Cust_Name contains) set and run.
    static inline std::function<void(const QString& custName)> queryCustomerByName;
    // The customer editor for a new customer whose Cust_Phone is the caller's number.
    static inline std::function<void(QWidget* parent, const QString& callerNumber)>
        newCustomerForCaller;
    // The contact-person editor for a new person of the current customer, the caller's
    // number written into the person's mobile and work numbers.
    static inline std::function<void(QWidget* parent, const QString& callerNumber)>
        newContactForCaller;

    // --- sales ------------------------------------------------------------------------
    // The sales order editor for a new order of the customer.
    static inline std::function<void(QWidget* parent, const QString& custId)> newSalesOrder;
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
    // The memo editor on the user's memo with that Calendar_ID; false when he has none.
    static inline std::function<bool(const QString& calendarId)> editMemo;
    // The document picker: the chosen document's fields joined by ";", empty when
    // cancelled.
    static inline std::function<QString()> pickDocument;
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
        newSalesOrder = {};
        newExpenseSheet = {};
        expenseSheet = {};
        pickGoods = {};
        sendMail = {};
        sendSms = {};
        sendFax = {};
        dialNumber = {};
        quickDial = {};
        transferCall = {};
        newCaller = {};
        showCallRecord = {};
        pickCallRecord = {};
        newCustomerMemo = {};
        editMemo = {};
        pickDocument = {};
        openStoredDocument = {};
    }
};
