/*
 * Turns the fields of a dialog into one MailEditCommands::Table. The numbers are parsed into a
 * local table first, and m_table is replaced only after all of them have been read, so table() and
 * TableHtml() keep the previous values when OK is refused. The fill colour is held in m_colour
 * rather than in a widget, because the colour dialog hands it over only when the user picks one.
 */
#include "MailTable.h"

#include <ClientDialogs.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* numberEdit(const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setMaximumWidth(80);
    return edit;
}

// A whole number of the edit; false with the message shown when it is none.
bool wholeNumber(const QLineEdit* edit, int* value)
{
    // toInt() needs the whole trimmed text to be a decimal number in the int range: " 12 " gives
    // 12, while an empty field, "2.5" or "3000000000" leaves ok false and writes 0.
    bool ok = false;
    *value = edit->text().trimmed().toInt(&ok);
    if (!ok)
        ClientDialogs::ErrorDialog(QStringLiteral("“%1”不是有效的整数。").arg(edit->text()));
    return ok;
}
} // namespace

TMailTableForm::TMailTableForm(QWidget* parent)
    : TT_DialogForm(parent), m_rows(numberEdit(QStringLiteral("4"), this)),
      m_columns(numberEdit(QStringLiteral("5"), this)),
      m_width(numberEdit(QStringLiteral("100"), this)),
      m_border(numberEdit(QStringLiteral("1"), this)),
      m_padding(numberEdit(QStringLiteral("1"), this)),
      m_spacing(numberEdit(QStringLiteral("1"), this)), m_caption(new QLineEdit(this)),
      m_transparent(new QCheckBox(QStringLiteral("透明"), this)),
      m_noWrap(new QCheckBox(QStringLiteral("不换行"), this)),
      m_colourButton(new QPushButton(QStringLiteral("..."), this))
{
    setObjectName(QStringLiteral("MailTableForm"));
    setWindowTitle(QStringLiteral("表格属性"));
    m_transparent->setChecked(true);
    m_noWrap->setChecked(true);
    // Set by hand because the box was checked before toggled is connected below, so that signal
    // cannot bring the button into step with it.
    m_colourButton->setEnabled(false);
    connect(m_transparent, &QCheckBox::toggled, m_colourButton,
            [this](bool on) { m_colourButton->setEnabled(!on); });
    connect(m_colourButton, &QPushButton::clicked, this, &TMailTableForm::chooseColour);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("行数"), m_rows);
    form->addRow(QStringLiteral("列数"), m_columns);
    form->addRow(QStringLiteral("宽度"), m_width);
    form->addRow(QStringLiteral("边宽"), m_border);
    form->addRow(QStringLiteral("边距："), m_padding);
    form->addRow(QStringLiteral("间距："), m_spacing);
    form->addRow(QStringLiteral("表格名称"), m_caption);
    auto* colour = new QHBoxLayout;
    colour->addWidget(m_transparent);
    colour->addWidget(m_colourButton);
    colour->addWidget(m_noWrap);
    colour->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TMailTableForm::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(colour);
    layout->addWidget(buttons);
}

void TMailTableForm::chooseColour()
{
    // A cancelled colour dialog returns an invalid colour, and the earlier choice then stays.
    const QColor chosen = QColorDialog::getColor(m_colour, this);
    if (chosen.isValid())
        m_colour = chosen;
}

bool TMailTableForm::Confirm()
{
    MailEditCommands::Table table;
    // The || chain stops at the first field that fails, so one OK shows one message even when
    // several fields are wrong.
    if (!wholeNumber(m_rows, &table.rows) || !wholeNumber(m_columns, &table.columns) ||
        !wholeNumber(m_width, &table.width) || !wholeNumber(m_border, &table.border) ||
        !wholeNumber(m_padding, &table.padding) || !wholeNumber(m_spacing, &table.spacing))
        return false;
    table.caption = m_caption->text();
    table.transparent = m_transparent->isChecked();
    table.colour = m_colour;
    table.noWrap = m_noWrap->isChecked();
    // Stored before accept(), so code that runs on the accepted signal or after exec() already
    // reads the new table.
    m_table = table;
    accept();
    return true;
}
