#include "LQDateEdit.h"

#include "ClientDialogs.h"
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
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>

namespace {

std::function<QDate()>& todaySource()
{
    static std::function<QDate()> source;
    return source;
}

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
                [this] { emit activated(TLQDateEdit::today()); });
        connect(clear, &QPushButton::clicked, this,
                [this] { emit activated(TLQDateEdit::emptyDate()); });
    }

    // The calendar measures only its own month grid; the button row comes on top.
    QSize sizeHint() const override { return withButtons(QCalendarWidget::sizeHint()); }
    QSize minimumSizeHint() const override
    {
        return withButtons(QCalendarWidget::minimumSizeHint());
    }

protected:
    // An empty edit has nothing to show: the calendar opens on today, rather than on the
    // empty date's December 1899. Only once the pop-up stands: the edit hands it its own
    // (empty) date while showing it.
    void showEvent(QShowEvent* event) override
    {
        QCalendarWidget::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && selectedDate() <= TLQDateEdit::emptyDate()) {
                // Today stands marked; the edit hears nothing of it until a day is chosen.
                const QSignalBlocker quiet(this);
                setSelectedDate(TLQDateEdit::today());
            }
        });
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

QString TLQDateEdit::dateText() const
{
    return isCleared() ? QString() : date().toString(Qt::ISODate);
}

void TLQDateEdit::setDateText(const QString& text)
{
    const QString day = text.left(10);
    setDateValue(day.length() == 10 ? QDate::fromString(day, Qt::ISODate) : QDate());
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

void TLQDateEdit::setTodaySource(std::function<QDate()> today)
{
    todaySource() = std::move(today);
}

QDate TLQDateEdit::today()
{
    const QDate day = todaySource() ? todaySource()() : QDate();
    return day.isValid() ? day : QDate::currentDate();
}

QDate TLQDateEdit::parseTyped(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?$"));
    QRegularExpressionMatch match = digitsOnly.match(t);
    if (!match.hasMatch()) {
        match = separated.match(t);
    }
    if (!match.hasMatch()) {
        return {};
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    return date.isValid() && date > emptyDate() ? date : QDate();
}

QString TLQDateEdit::refusalText(const QString& typed)
{
    return QStringLiteral("“") + typed.trimmed() +
           QStringLiteral("”不是有效的日期，请按“2027-12-31”或“20271231”的形式输入！");
}

QLineEdit* TLQDateEdit::typingBox() const
{
    return m_typing && m_typing->isVisible() ? m_typing : nullptr;
}

void TLQDateEdit::startTyping(const QString& first)
{
    if (!m_typing) {
        m_typing = new QLineEdit(this);
        m_typing->setObjectName(QStringLiteral("typedDate"));
        m_typing->setFrame(false);
        // Enter and Esc end the typing here; the window's own meaning of them waits.
        m_typing->setProperty("ownsEnterAndEsc", true);
        m_typing->installEventFilter(this);
        connect(m_typing, &QLineEdit::editingFinished, this,
                [this] { KestrelApplication::guard([this] { commitTyping(); }); });
    }
    m_typing->setGeometry(lineEdit()->geometry());
    m_typing->setText(first);
    m_typing->show();
    m_typing->raise();
    m_typing->setFocus(Qt::OtherFocusReason);
}

void TLQDateEdit::cancelTyping()
{
    if (!typingBox()) {
        return;
    }
    m_committing = true;
    m_typing->hide();
    setFocus(Qt::OtherFocusReason);
    m_committing = false;
}

void TLQDateEdit::commitTyping()
{
    if (m_committing || !typingBox()) {
        return;
    }
    const QString typed = m_typing->text();
    const QDate date = parseTyped(typed);
    if (date.isValid() || typed.trimmed().isEmpty()) {
        m_committing = true;
        const bool hadFocus = m_typing->hasFocus();
        m_typing->hide();
        if (hadFocus) {
            setFocus(Qt::OtherFocusReason);
        }
        m_committing = false;
        if (date.isValid()) {
            setDate(date);
        }
        return;
    }
    // Refused: said once, and the text stays to be put right.
    m_committing = true;
    ClientDialogs::MessageDialog(refusalText(typed));
    m_typing->show();
    m_typing->setFocus(Qt::OtherFocusReason);
    m_typing->selectAll();
    m_committing = false;
}

bool TLQDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_typing && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            cancelTyping(); // the typing only; the dialog stays
            return true;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

void TLQDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool typing = !isReadOnly() && text.size() == 1 &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                        (text.at(0).isDigit() || QStringLiteral("-/.年月日").contains(text.at(0)));
    if (typing) {
        event->accept();
        startTyping(text);
        return;
    }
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
