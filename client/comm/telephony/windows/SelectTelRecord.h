#pragma once

#include <T_Set.h>

class QComboBox;
class QDateEdit;
class QLineEdit;
class TDM_ClientForm;
class TLQDBGrid;
class TelRecordConditions;

namespace kestrel {
class DataSet;
}

// "关联通话记录": picks a call of the shared call-record list, with a filter bar of its own,
// for a contact record. OK on a call copies its type, number and extension into the result.
class TSelectTelRecordForm : public TT_SetForm
{
    Q_OBJECT

public:
    explicit TSelectTelRecordForm(TDM_ClientForm& client, QWidget* parent = nullptr);

    // Shows the picker modally; true with the chosen call's texts (it is then the current
    // row of wkt_Cust_Tel_Record), false with empty texts when cancelled.
    static bool SelectTelRecord(TDM_ClientForm& client, QWidget* parent, QString& type,
                                QString& phone, QString& childPhone);

    bool Selected = false;
    QString RecordType;
    QString RecordPhone;
    QString RecordChildPhone;

    // The base conditions of the filter bar (region, period, users); raises ClientError
    // "无法定位：" + label for a department the list lacks.
    void BuildConditions(TelRecordConditions& list);
    // "查询": the base conditions and the call filters, then the list again.
    void QueryClick();
    void DepartmentChanged();

    QComboBox* departmentChoice() const { return m_department; }
    QComboBox* salesmanChoice() const { return m_salesman; }
    QComboBox* periodChoice() const { return m_period; }
    QComboBox* regionChoice() const { return m_region; }
    QComboBox* typeChoice() const { return m_type; }
    QComboBox* readChoice() const { return m_read; }
    QComboBox* timeChoice() const { return m_time; }
    QComboBox* acdChoice() const { return m_acd; }
    QComboBox* longDistanceChoice() const { return m_long; }
    QLineEdit* customerBox() const { return m_customer; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    TLQDBGrid* grid() const { return m_grid; }

protected:
    void FormShow() override;
    bool CheckData() override;
    void SaveData() override;

private:
    void buildFilterBar();
    void openList(const TelRecordConditions& list);
    QStringList acdExtensions() const;
    kestrel::DataSet& baseSet(const QString& name, bool openForGroup = false);

    TDM_ClientForm& m_client;
    kestrel::DataSet& m_calls; // the tools' call records, loaded here
    kestrel::DataSet* m_shown = nullptr; // the picker's own view of them
    QComboBox* m_department = nullptr;
    QComboBox* m_salesman = nullptr;
    QComboBox* m_period = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_region = nullptr;
    QLineEdit* m_customer = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_read = nullptr;
    QComboBox* m_time = nullptr;
    QLineEdit* m_timeFrom = nullptr;
    QLineEdit* m_timeTo = nullptr;
    QComboBox* m_acd = nullptr;
    QComboBox* m_long = nullptr;
    TLQDBGrid* m_grid = nullptr;
    bool m_started = false;
};
