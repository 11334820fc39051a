/*
 * Wraps a two-list user picker in an OK/Cancel form and hands back the chosen names as one text.
 * SelectStaff() is the usual way in: it runs the form and copies Names out if SaveData() has run.
 * The other methods pass straight on to TUserDualList, which holds both lists.
 */
#include "SelectCust_Bond_Man.h"

#include "UserDualList.h"

#include <DataSet.h>

#include <QVBoxLayout>

using kestrel::DataSet;

TSelectCust_Bond_ManForm::TSelectCust_Bond_ManForm(TDM_ClientForm& client, QWidget* parent)
    : TT_SetForm(parent)
{
    setObjectName(QStringLiteral("SelectCust_Bond_ManForm"));
    setWindowTitle(QStringLiteral("选择服务人员"));
    ActionCode = 0;
    m_lists = new TUserDualList(
        client,
        {GridColumn{QStringLiteral("User_Sale_Man_Name"), QStringLiteral("用户名称"), 140, true}},
        contentPanel());
    auto* layout = new QVBoxLayout(contentPanel());
    layout->addWidget(m_lists);
    // Loaded during construction, so the lists are ready before a runHook or exec() gets the form.
    m_lists->load();
    resize(520, 420);
}

DataSet& TSelectCust_Bond_ManForm::users()
{
    return m_lists->available();
}

DataSet& TSelectCust_Bond_ManForm::chosen()
{
    return m_lists->chosen();
}

QComboBox* TSelectCust_Bond_ManForm::departments() const
{
    return m_lists->departmentChoice();
}

TLQDBGrid* TSelectCust_Bond_ManForm::userGrid() const
{
    return m_lists->availableGrid();
}

TLQDBGrid* TSelectCust_Bond_ManForm::chosenGrid() const
{
    return m_lists->chosenGrid();
}

void TSelectCust_Bond_ManForm::addSelected()
{
    m_lists->addSelected();
}

void TSelectCust_Bond_ManForm::addAll()
{
    m_lists->addAll();
}

void TSelectCust_Bond_ManForm::removeSelected()
{
    m_lists->removeSelected();
}

void TSelectCust_Bond_ManForm::removeAll()
{
    m_lists->removeAll();
}

void TSelectCust_Bond_ManForm::SaveData()
{
    // Two chosen users A and B give "A,B"; with nobody chosen the text is empty.
    Names = m_lists->chosenTexts(u"User_Sale_Man_Name").join(QLatin1Char(','));
    // Tells OK with nobody chosen from a cancelled form, as Names is empty in both cases.
    Picked = true;
}

bool TSelectCust_Bond_ManForm::SelectStaff(TDM_ClientForm& client, QWidget* parent,
                                           const QString& caption, QString& names)
{
    TSelectCust_Bond_ManForm picker(client, parent);
    picker.setWindowTitle(caption);
    if (runHook)
        runHook(&picker);
    else
        picker.exec();
    // After a cancel the caller's names stay as they were.
    if (!picker.Picked)
        return false;
    names = picker.Names;
    return true;
}
