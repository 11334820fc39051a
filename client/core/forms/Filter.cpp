/*
 * Lets the user pick a grid column and a search value and turns them into a filter on the grid's
 * data set. FormShow fills the field list, suiComboBox1Change resolves the chosen title to
 * FieldName, and suiButton1Click sets a record callback for text and boolean fields or a filter
 * expression for numbers. The callback runs MatchRecord, which reads this dialog's controls each
 * time, so those controls remain part of the filter after the dialog closes.
 */
#include "Filter.h"

#include "ClientDialogs.h"
#include "ClientError.h"
#include "KestrelApplication.h"
#include "LQDBGrid.h"

#include "DataError.h"
#include "DataSet.h"
#include "FilterExpression.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

using kestrel::DataSet;
using kestrel::FieldKind;

namespace {

// Field names go into a filter expression bracketed when they are no plain identifier.
QString filterFieldName(const QString& name)
{
    // For example, unit_price is returned unchanged while "unit price" becomes "[unit price]".
    // Letters of any script count as letters here.
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) {
            return QLatin1Char('[') + name + QLatin1Char(']');
        }
    }
    return name;
}

// Holds the data set's controls disabled for one scope, so that bound windows do not follow the
// half-changed filter. The destructor enables them again even when an exception leaves the scope.
class FrozenDisplay
{
public:
    explicit FrozenDisplay(DataSet* dataSet) : m_dataSet(dataSet) { m_dataSet->disableControls(); }
    ~FrozenDisplay() { m_dataSet->enableControls(); }
    FrozenDisplay(const FrozenDisplay&) = delete;
    FrozenDisplay& operator=(const FrozenDisplay&) = delete;

private:
    DataSet* m_dataSet;
};

// Enter in the text box confirms, Esc in the text box or the field list closes.
class KeyFilter : public QObject
{
public:
    KeyFilter(TFilterForm* form) : QObject(form), m_form(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Handled here, the key also resets Applied through suiButton2Click; returning true stops
        // it from going on to the control.
        if (key == Qt::Key_Escape) {
            m_form->suiButton2Click();
            return true;
        }
        // The click goes through the guarded connection, so an error thrown by suiButton1Click
        // does not escape into Qt's event delivery.
        if (watched == m_form->searchEdit() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            m_form->okButton()->click();
            return true;
        }
        return false;
    }

private:
    TFilterForm* m_form;
};

} // namespace

TFilterForm::TFilterForm(QWidget* parent) : TT_DialogForm(parent)
{
    setWindowTitle(QStringLiteral("信息查找"));
    setObjectName(QStringLiteral("FilterForm"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_textLabel = new QLabel(QStringLiteral("查找内容："), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("suiEdit1"));
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("suiCheckBox1"));
    m_check->hide();
    m_fields = new QComboBox(this);
    m_fields->setObjectName(QStringLiteral("suiComboBox1"));
    m_fields->setMinimumWidth(180);
    grid->addWidget(m_textLabel, 0, 0);
    grid->addWidget(m_edit, 0, 1);
    // Shares its cell with the text box; suiComboBox1Change shows one of the two at a time.
    grid->addWidget(m_check, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("查找条件："), this), 1, 0);
    grid->addWidget(m_fields, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("确 定"), this);
    m_ok->setObjectName(QStringLiteral("suiButton1"));
    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    m_cancel->setObjectName(QStringLiteral("suiButton2"));
    // Otherwise Qt could let Enter in another control, such as the field list, press one of these
    // buttons.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    auto* keys = new KeyFilter(this);
    m_edit->installEventFilter(keys);
    m_fields->installEventFilter(keys);
    connect(m_ok, &QPushButton::clicked, this,
            [this] { KestrelApplication::guard([this] { suiButton1Click(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &TFilterForm::suiButton2Click);
    connect(m_fields, &QComboBox::currentTextChanged, this, &TFilterForm::suiComboBox1Change);
}

TFilterForm::~TFilterForm()
{
    // The record filter calls back into this dialog: it must not outlive it.
    if (DataSet && DataSet->hasRecordFilter()) {
        DataSet->clearRecordFilter();
    }
}

void TFilterForm::FormShow()
{
    TT_DialogForm::FormShow();
    {
        // Filling the list changes its current text, for instance when the first item is added.
        // Unblocked, that would run suiComboBox1Change and overwrite FieldName before the loop
        // below has compared it with the columns.
        const QSignalBlocker block(m_fields);
        m_fields->clear();
        // Stays -1 when FieldName is empty or belongs to no visible column; the list then shows no
        // choice and OK asks for one.
        int selected = -1;
        if (Grid) {
            for (int column = 0; column < Grid->columnCount(); ++column) {
                if (!Grid->columns()[column].visible) {
                    continue;
                }
                const QString title = Grid->columnTitle(column).trimmed();
                m_fields->addItem(title);
                if (selected < 0 && !FieldName.isEmpty() &&
                    Grid->columnField(column).compare(FieldName, Qt::CaseInsensitive) == 0) {
                    selected = m_fields->count() - 1;
                }
            }
        }
        m_fields->setCurrentIndex(selected);
        DataSet = Grid ? Grid->dataSet() : nullptr;
    }
    // Called by hand because the signals were blocked, and only after DataSet is set, since it
    // looks up the field's kind there.
    suiComboBox1Change();
    if (!m_edit->isHidden()) {
        m_edit->selectAll();
        m_edit->setFocus();
    }
}

void TFilterForm::suiComboBox1Change()
{
    const QString text = m_fields->currentText();
    // The list holds titles only, so the field is found again by its title. FieldName stays empty
    // when no column matches.
    FieldName.clear();
    if (Grid) {
        for (int column = 0; column < Grid->columnCount(); ++column) {
            if (Grid->columnTitle(column).trimmed() == text) {
                FieldName = Grid->columnField(column);
                break;
            }
        }
    }
    bool boolean = false;
    QString caption;
    if (m_fields->findText(text, Qt::MatchExactly) >= 0 && DataSet && !FieldName.isEmpty()) {
        const int field = DataSet->fieldIndex(FieldName);
        if (field >= 0 && DataSet->field(field).kind == FieldKind::Boolean) {
            boolean = true;
            caption = DataSet->field(field).displayLabel();
        }
    }
    m_edit->setVisible(!boolean);
    m_textLabel->setVisible(!boolean);
    m_check->setVisible(boolean);
    if (boolean) {
        m_check->setText(caption);
    }
}

bool TFilterForm::usesCheckBox() const
{
    // isHidden tells the check box's own state. isVisible would also turn false when the whole
    // dialog is hidden, while the filter left on the data set still calls MatchRecord.
    return !m_check->isHidden();
}

bool TFilterForm::textMatches(const QString& fieldText, const QString& searchText)
{
    // Searching for " Ab " finds "Cable", since both sides are compared as "ab" and "cable". The
    // empty case needs its own test because every string contains the empty one.
    const QString search = searchText.trimmed().toLower();
    return !search.isEmpty() && fieldText.toLower().contains(search);
}

bool TFilterForm::MatchRecord(const kestrel::RecordRef& record) const
{
    if (usesCheckBox()) {
        const QVariant value = record.value(FieldName);
        // A null value matches neither state of the check box.
        return !value.isNull() && value.toBool() == m_check->isChecked();
    }
    return textMatches(record.text(FieldName), m_edit->text());
}

void TFilterForm::suiButton1Click()
{
    if (!DataSet || !DataSet->isActive()) {
        ClientDialogs::ShowInfo(QStringLiteral("数据集尚未打开！"));
        return;
    }
    if (m_fields->currentIndex() < 0 ||
        m_fields->currentText() != m_fields->itemText(m_fields->currentIndex())) {
        ClientDialogs::ShowInfo(QStringLiteral("请选择过滤条件！"));
        return;
    }
    if (FieldName.isEmpty()) {
        throw ClientError(QStringLiteral("没发现任何字段！"));
    }
    const int field = DataSet->fieldIndex(FieldName);
    if (field < 0) {
        throw ClientError(QStringLiteral("没发现任何字段！"));
    }
    kestrel::DataSet* ds = DataSet;
    switch (ds->field(field).kind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::Memo:
    case FieldKind::Boolean: {
        // The expression is emptied first, so a number search made earlier does not stay in force
        // beside the record callback.
        FrozenDisplay frozen(ds);
        ds->setFiltered(false);
        ds->setFilter(QString());
        // An empty text box means no restriction here, whereas textMatches would reject every
        // record. A boolean search has no text, hence the second condition.
        if (!m_edit->text().isEmpty() || usesCheckBox()) {
            // The data set may outlive the dialog. The guarded pointer makes the callback reject
            // records then, rather than call into a destroyed object.
            QPointer<TFilterForm> self(this);
            ds->setRecordFilter([self](const kestrel::RecordRef& record) {
                return self && self->MatchRecord(record);
            });
        } else {
            ds->clearRecordFilter(); // all records pass
        }
        ds->setFiltered(true);
        break;
    }
    case FieldKind::Integer:
    case FieldKind::Float: {
        // The input is checked before the data set is touched, so empty or non-numeric text leaves
        // the current filter in place.
        const QString text = m_edit->text().trimmed();
        if (text.isEmpty()) {
            throw ClientError(QStringLiteral("请输入查询内容！"));
        }
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok || !std::isfinite(number)) {
            throw ClientError(QStringLiteral("查询的内容只能为数字，请检查！"));
        }
        FrozenDisplay frozen(ds);
        ds->clearRecordFilter();
        ds->setFiltered(false);
        // Seventeen significant digits bring back exactly the same double: "12.50" is written as
        // 12.5, and "0.1" as 0.10000000000000001.
        try {
            // the number as this program writes it, never the typed text itself
            ds->setFilter(filterFieldName(ds->field(field).name) + QLatin1Char('=') +
                          QString::number(number, 'g', 17));
        } catch (const kestrel::DataError& e) {
            throw ClientError(e.message());
        }
        ds->setFiltered(true);
        break;
    }
    // Kinds not listed above are refused before anything on the data set changes.
    default:
        throw ClientError(QStringLiteral("该字段类型不可识别！"));
    }
    Applied = true;
    accept();
}

void TFilterForm::suiButton2Click()
{
    // Cancelling changes only this flag; a filter set by an earlier OK stays on the data set.
    Applied = false;
    reject();
}
