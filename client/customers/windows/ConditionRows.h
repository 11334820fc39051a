#pragma once

#include <CustQueryRules.h>

#include <QObject>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QWidget;
class TDM_ClientForm;

// The six condition rows of the customer finders: a field choice, an operator choice and
// the value editors, of which the row's field kind shows one. The rows hold no data; their
// state becomes a condition list through CustQueryRules.
class TConditionRows : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRowCount = 6;

    TConditionRows(TDM_ClientForm& client, const QStringList& lookupTables, QObject* parent);

    // Row i's controls side by side, for the window's panels.
    QWidget* rowWidget(int row) const { return m_rows[row].widget; }
    QComboBox* fieldChoice(int row) const { return m_rows[row].field; }
    QComboBox* operatorChoice(int row) const { return m_rows[row].op; }
    QComboBox* valueBox(int row) const { return m_rows[row].box; }
    QDateEdit* dateEdit(int row) const { return m_rows[row].date; }
    QCheckBox* checkBox(int row) const { return m_rows[row].check; }

    // The default rows: name contains, contact date from, to, rate, contact date, type.
    void InitConditionRows();
    // The field-change handler of a row's field choice.
    void FieldChanged(int row);
    // The rows as the condition builders read them.
    QList<CustQueryRules::ConditionRow> rows() const;

private:
    struct Row
    {
        QWidget* widget = nullptr;
        QComboBox* field = nullptr;
        QComboBox* op = nullptr;
        QComboBox* box = nullptr;
        QDateEdit* date = nullptr;
        QCheckBox* check = nullptr;
        int kind = CustQueryRules::kText;
        QString fieldName;
    };

    QString captionOf(const QString& name) const;
    QList<CustQueryRules::FieldInfo> fieldInfo() const;
    void fillLookupValues(Row& row);
    void setRow(int row, const QString& name, const QString& op);

    TDM_ClientForm& m_client;
    QStringList m_lookupTables;
    QList<Row> m_rows;
};
