#pragma once

#include "LabelReport.h"
#include "PrintLabelRules.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDM_ClientForm;
class TDM_UserForm;

namespace kestrel {
class DataSet;
}

// The loading of the envelope-label wizard: its lookup lists, the area rows of its city
// list, the customer query and the label rows. It writes nothing.
class LabelCustomers
{
public:
    explicit LabelCustomers(TDM_ClientForm& client);

    TDM_ClientForm& client() const { return m_client; }

    struct AreaRow
    {
        QString country;
        QString province;
        QString city;
    };

    // Opens the six customer lookups, the users and the country list, each when closed.
    void openLists();
    // The texts of field in every row of a base-data list.
    QStringList names(const QString& dataSet, const QString& field) const;
    QStringList countries() const;
    // The provinces of a country, loaded anew.
    QStringList provinces(const QString& country);
    // A copy of the area rows as the base data holds them now.
    QList<AreaRow> areaRows() const;
    // The key of the base-data row whose nameField equals text exactly; empty when none.
    QString locate(const QString& dataSet, const QString& nameField, const QString& keyField,
                   const QString& text) const;

    // The customers of the conditions the user may see, into the tools module's list.
    void QueryCustomers(const PrintLabelRules::Conditions& conditions);
    kestrel::DataSet* customers() const; // pmx_PrintCustomer
    QList<LabelRow> labelRows() const;

    // The company record's texts (name, address, post code); empty without one.
    QStringList companyTexts() const;

private:
    kestrel::DataSet* baseList(const QString& name) const;
    TDM_UserForm* customerModule() const;

    TDM_ClientForm& m_client;
};
