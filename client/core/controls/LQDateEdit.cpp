#include "LQDateEdit.h"

#include "ClientError.h"
#include "FieldAccess.h"
#include "KestrelApplication.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

// The drop-down calendar with its "今天" and "清除" buttons. Choosing either acts like
// picking a day: the popup closes and the edit takes the date.
class DateEditCalendar : public QCalendarWidget
{
public:
    explicit DateEditCalendar(TLQDateEdit* edit) : QCalendarWidget(edit)
    {
        setLocale(QLocale(QLocale::Chinese, QLocale::China));
        setMinimumWidth(280);
        setFirstDayOfWeek(Qt::Monday);
        setGridVisible(false);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        auto* buttons = new QWidget(this);
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(4, 2, 4, 4);
        auto* today = new QPushButton(QStringLiteral("今天"), buttons);
        auto* clear = new QPushButton(QStringLiteral("清除"), buttons);
        today->setObjectName(QStringLiteral("todayButton"));
        clear->setObjectName(QStringLiteral("clearButton"));
        row->addWidget(today);
        row->addStretch();
        row->addWidget(clear);
        layout()->addWidget(buttons);
        m_buttons = buttons;
        connect(today, &QPushButton::clicked, this,
                [this] { emit activated(QDate::currentDate()); });
        connect(clear, &QPushButton::clicked, this,
                [this] { emit activated(TLQDateEdit::emptyDate()); });
    }

    // The calendar measures only its own month grid; the button row comes on top.
    QSize sizeHint() const override { return withButtons(QCalendarWidget::sizeHint()); }
    QSize minimumSizeHint() const override
    {
        return withButtons(QCalendarWidget::minimumSizeHint());
    }

private:
    QSize withButtons(QSize size) const
    {
        size.rheight() += m_buttons->sizeHint().height();
        size.setWidth(qMax(size.width(), 280));
        return size;
    }

    QWidget* m_buttons = nullptr;
};

} // namespace

TLQDateEdit::TLQDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setFrame(false);
    setMinimumDate(emptyDate());
    setSpecialValueText(QStringLiteral(" ")); // the empty date shows blank
    setDisplayFormat(QString::fromUtf8(DisplayFormat));
    setCalendarPopup(true);
    setCalendarWidget(new DateEditCalendar(this));
    setDate(emptyDate());
    // Qt's frames must not see an exception: a refused write is shown where it happens.
    connect(this, &QDateEdit::dateChanged, this,
            [this] { KestrelApplication::guard([this] { writeBack(); }); });
}

void TLQDateEdit::setDateValue(const QDate& value)
{
    setDate(value.isValid() ? value : emptyDate());
}

QDate TLQDateEdit::dateFromField(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        return QDate();
    }
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        return value.toDate();
    }
    const QString text = value.toString();
    if (text.isEmpty()) {
        return QDate();
    }
    bool yearOk = false;
    bool monthOk = false;
    bool dayOk = false;
    const QDate date(text.mid(0, 4).toInt(&yearOk), text.mid(5, 2).toInt(&monthOk),
                     text.mid(8, 2).toInt(&dayOk));
    if (!yearOk || !monthOk || !dayOk || !date.isValid()) {
        throw ClientError(QStringLiteral("'") + text + QStringLiteral("'不是有效的日期"));
    }
    return date;
}

void TLQDateEdit::BindField(IFieldAccess* dataSet, const QString& fieldName, bool clearToNull)
{
    const QString field = dataSet ? dataSet->findField(fieldName) : QString();
    if (field.isEmpty()) {
        throw ClientError(QStringLiteral("指定的字段无效！"));
    }
    const QDate shown = dateFromField(dataSet->fieldValue(field));
    m_dataSet = dataSet;
    m_field = field;
    m_clearToNull = clearToNull;
    m_loading = true; // showing the field's value is no edit of it
    setDateValue(shown);
    m_loading = false;
}

void TLQDateEdit::unbind()
{
    m_dataSet = nullptr;
    m_field.clear();
}

void TLQDateEdit::writeBack()
{
    if (m_loading || !m_dataSet) {
        return;
    }
    const QString text = date().toString(QString::fromUtf8(EditFormat));
    if (!isCleared() && text.size() == 10) {
        m_dataSet->setFieldValue(m_field, m_dataSet->isDateField(m_field) ? QVariant(date())
                                                                          : QVariant(text));
        return;
    }
    // A date field knows no empty text: it is emptied as null.
    const bool asNull = m_clearToNull || m_dataSet->isDateField(m_field);
    m_dataSet->setFieldValue(m_field, asNull ? QVariant() : QVariant(QString()));
    if (!isCleared()) {
        m_loading = true;
        clearDate();
        m_loading = false;
    }
}

void TLQDateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && !isCleared() && lineEdit()->selectedText() == lineEdit()->text()) {
        clearDate();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void TLQDateEdit::focusInEvent(QFocusEvent* event)
{
    setDisplayFormat(QString::fromUtf8(EditFormat));
    QDateEdit::focusInEvent(event);
}

void TLQDateEdit::focusOutEvent(QFocusEvent* event)
{
    QDateEdit::focusOutEvent(event);
    setDisplayFormat(QString::fromUtf8(DisplayFormat));
}
