#pragma once

#include "OrderTemplate.h"
#include "T_Root.h"

class QLineEdit;
class QTableWidget;
class TDM_ClientForm;

// The template designer of the sales order: title, page line, head and foot items and
// the line columns. Saving writes a ".frf" file and makes it the template of the next
// previews.
class TOrderDesignerForm : public TT_RootForm
{
    Q_OBJECT

public:
    TOrderDesignerForm(TDM_ClientForm& client, OrderTemplate layout, QWidget* parent = nullptr);

    OrderTemplate edited() const;
    QLineEdit* titleEdit() const { return m_title; }
    QTableWidget* columnTable() const { return m_columns; }
    // "保存": the save dialog in the program's tmp folder; then saveAs.
    void frDesigner1SaveReport();
    // Saves to path (".frf" added when missing) and records it as the template; false when
    // it could not be written (shown).
    bool saveAs(QString path);

private:
    static QTableWidget* itemTable(const QList<OrderTemplate::Item>& items, QWidget* parent);
    static QList<OrderTemplate::Item> itemsOf(const QTableWidget* table);

    TDM_ClientForm& m_client;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_pageLine = nullptr;
    QTableWidget* m_head = nullptr;
    QTableWidget* m_columns = nullptr;
    QTableWidget* m_foot = nullptr;
};
