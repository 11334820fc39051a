#pragma once

#include "MailEditCommands.h"

#include <T_Dialog.h>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "表格属性": the table the composer inserts. OK reads rows and columns as whole numbers
// (a value that is none is refused and the dialog stays) and only then closes.
class TMailTableForm : public TT_DialogForm
{
    Q_OBJECT

public:
    explicit TMailTableForm(QWidget* parent = nullptr);

    // The table of the last OK.
    const MailEditCommands::Table& table() const { return m_table; }
    QString TableHtml() const { return MailEditCommands::tableHtml(m_table); }

    QLineEdit* rowsEdit() const { return m_rows; }
    QLineEdit* columnsEdit() const { return m_columns; }
    QCheckBox* transparentBox() const { return m_transparent; }
    void setColour(const QColor& colour) { m_colour = colour; }

    // OK: true (and the dialog accepted) when every value was read.
    bool Confirm();

private:
    void chooseColour();

    QLineEdit* m_rows;
    QLineEdit* m_columns;
    QLineEdit* m_width;
    QLineEdit* m_border;
    QLineEdit* m_padding;
    QLineEdit* m_spacing;
    QLineEdit* m_caption;
    QCheckBox* m_transparent;
    QCheckBox* m_noWrap;
    QPushButton* m_colourButton;
    QColor m_colour = Qt::white;
    MailEditCommands::Table m_table;
};
