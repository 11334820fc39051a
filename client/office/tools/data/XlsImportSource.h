#pragma once

#include "ImportSource.h"

// An .xls workbook: its sheets are the tables, each sheet's first row the column names.
class XlsImportSource : public ImportSource
{
public:
    // False with the error text when the file is no readable workbook.
    bool load(const QString& file, QString* error);

    QStringList tables() const override;
    QStringList columns(const QString& table) override;
    QList<QStringList> rows(const QString& table) override;

private:
    struct Sheet
    {
        QString name;
        QList<QStringList> cells; // rows of text, the first the names
    };
    const Sheet& sheet(const QString& table) const;

    QList<Sheet> m_sheets;
};
