#pragma once

#include "PlanBook.h"

#include <DataSet.h>

#include <QWidget>

class QComboBox;
class TLQDBGrid;

// Two user lists side by side: the users to choose from (by department) and the chosen
// ones, with ">", ">>", "<", "<<" between them. The allot and reader dialogs share it.
class UserChooser : public QWidget
{
    Q_OBJECT

public:
    explicit UserChooser(QWidget* parent = nullptr);

    kestrel::DataSet SourceUserDataSet;
    kestrel::DataSet AllotDataSet;

    // The users to offer and those chosen already; departments as (key, name).
    void load(const QList<OfficeUser>& users, const QList<OfficeUser>& chosen,
              const QList<QPair<QString, QString>>& departments, bool selectFirst);
    QList<OfficeUser> chosenUsers() const;

    void DepartmentChanged();
    void AddSelected();
    void AddAll();
    void RemoveSelected();
    void RemoveAll();

    QComboBox* departmentBox() const { return m_department; }
    TLQDBGrid* sourceGrid() const { return m_sourceGrid; }
    TLQDBGrid* allotGrid() const { return m_allotGrid; }

private:
    void addRows(const QList<int>& rows);

    QList<QPair<QString, QString>> m_departments;
    QComboBox* m_department = nullptr;
    TLQDBGrid* m_sourceGrid = nullptr;
    TLQDBGrid* m_allotGrid = nullptr;
};
