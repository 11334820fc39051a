#pragma once

#include <T_Set.h>

#include <QMap>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCustManageForm;
class TCustomerTabs;
class TDM_ClientForm;
class TDM_CustManageForm;
class TLQDateEdit;

namespace kestrel {
class DataSet;
}

// "设置客户信息": creates (ActionCode 0) or edits (1) one customer of CustomerData, with the
// duplicate check, and shows the customer's related records below. The customer is held
// by its key in a view of the editor's own, so no other window's filter, cursor or reload
// moves it. The form maps the record to its fields when shown and back when saved; a save
// the server refuses keeps the dialog open with what was typed.
class TSet_CustomerForm : public TT_SetForm
{
    Q_OBJECT

public:
    TSet_CustomerForm(TDM_CustManageForm& module, QWidget* parent = nullptr);

    kestrel::DataSet* CustomerData = nullptr;
    // The customer window that opened the editor: its tabs, which already follow this
    // customer, are shown with the window's tab menu. Null otherwise.
    QWidget* CustManageForm = nullptr;
    // The customer query window that opened the editor: its sets, on this customer, fill
    // the editor's own tabs. Null otherwise.
    QWidget* CustQueryForm = nullptr;
    // The data sets of tabs 0..12 loaded for this customer alone (the call notice's and the
    // contact manager's opener), or empty.
    QList<kestrel::DataSet*> TabSources;
    QString CallerNumber;
    // Opened from an incoming call: the editor keeps tabs and a tab menu of its own.
    bool OpenedByCall = false;
    // The key of the customer once saved (empty until then).
    QString SavedCustID;
    // The refused save keeps the dialog open (the save runs as the last check).
    bool KeepOpenOnRefusal = true;

    // Runs instead of the modal run of the dialogs this editor opens (tests).
    static inline std::function<void(TT_SetForm* dialog)> dialogHook;

    bool CheckData() override;
    void SaveData() override;
    void CancelData() override;

    // The controls, for tests that fill the form as a user would.
    QLineEdit* textEdit(const QString& field) const { return m_texts.value(field); }
    QComboBox* phoneList() const { return m_phones; }
    QLineEdit* promptEdit() const { return m_prompt; }
    TLQDateEdit* registrationEdit() const { return m_regTime; }
    QComboBox* lookup(const QString& keyField) const { return m_lookups.value(keyField); }
    TCustomerTabs* relatedTabs() const { return m_tabs; }
    // The tab menu of the editor's own tabs (null while it shows a window's tabs).
    QMenu* ownTabMenu() const;
    // The edited customer, in the editor's own view.
    kestrel::DataSet* record() const { return m_record; }
    // The telephone list's numbers without the closing placeholder.
    QStringList phoneNumbers() const;
    // Enter and double click in the telephone list.
    void phoneEnter();
    void phoneDoubleClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBasic(QWidget* page);
    void buildDetails(QWidget* page);
    void buildDemands(QWidget* page);
    void buildCustom(QWidget* page);
    QLineEdit* addText(class QFormLayout* form, const QString& field);
    QComboBox* addLookup(class QFormLayout* form, const QString& table);
    void fillLookups();
    void offerWindowTabMenu(TCustManageForm* window);
    void bindTabs();
    void offerOwnTabMenu();
    void InitRecord();
    void loadRecord();
    void writeRecord();
    bool saveRecord();
    void countryChanged();
    void provinceChanged();
    void cityChanged();
    void setPhones(const QStringList& numbers);
    bool runModal(TT_SetForm& dialog);
    void dial(const QString& number, const QString& field);
    QString caption(const QString& field) const;

    TDM_CustManageForm& m_module;
    TDM_ClientForm& m_client;
    QTabWidget* m_pages = nullptr;
    QMap<QString, QLineEdit*> m_texts;
    QMap<QString, QComboBox*> m_lookups; // by key field
    QComboBox* m_phones = nullptr;
    QLineEdit* m_prompt = nullptr;
    TLQDateEdit* m_regTime = nullptr;
    TLQDateEdit* m_nextTime = nullptr;
    TLQDateEdit* m_date1 = nullptr;
    TLQDateEdit* m_date2 = nullptr;
    QCheckBox* m_black = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    std::array<QCheckBox*, 18> m_demands{};
    QComboBox* m_country = nullptr;
    QComboBox* m_province = nullptr;
    QComboBox* m_city = nullptr;
    QPushButton* m_dialPhone = nullptr;
    QPushButton* m_dialBack = nullptr;
    QPushButton* m_fastDial = nullptr;
    TCustomerTabs* m_tabs = nullptr;
    class TCustomerTabMenu* m_tabMenu = nullptr;
    kestrel::DataSet* m_record = nullptr;
    kestrel::DataSet* m_areaData = nullptr;
    QVariantList m_area; // Base_Cust_Area_ID, _Country, _Province, _City
};
