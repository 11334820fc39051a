#pragma once

#include <QDateEdit>

#include <functional>

class IFieldAccess;
class QLineEdit;

// Date edit that can be empty: shows "yyyy年M月d日", is typed as "yyyy-MM-dd", and can be
// bound to a text or date field. The empty state is the date 1899-12-30, shown as blank.
// A date may be typed whole ("20271231", "2027-12-31", "2027/1/5", "2027年1月5日"): typing
// opens a plain text box over the edit, whose text is taken as the date when it is left, or
// refused with a message.
class TLQDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    static constexpr const char* DisplayFormat = "yyyy'年'M'月'd'日'";
    static constexpr const char* EditFormat = "yyyy-MM-dd";

    explicit TLQDateEdit(QWidget* parent = nullptr);

    static QDate emptyDate() { return QDate(1899, 12, 30); }

    bool isCleared() const { return date() == emptyDate(); }
    void clearDate() { setDate(emptyDate()); }
    // The shown date; a null QDate when the edit is empty.
    QDate dateValue() const { return isCleared() ? QDate() : date(); }
    // A null QDate empties the edit.
    void setDateValue(const QDate& value);
    // The date as an editor stores it in a text field: "yyyy-MM-dd", empty when cleared.
    QString dateText() const;
    // Shows a stored text's date: its first ten characters as "yyyy-MM-dd"; a text that
    // holds no such date empties the edit.
    void setDateText(const QString& text);

    // Binds the edit to field fieldName of dataSet (found without regard to letter case;
    // "指定的字段无效！" when missing), shows the field's date and from then on writes every
    // change back: the date as "yyyy-MM-dd" text (or date), an empty edit as null when
    // clearToNull, else as an empty text. dataSet must outlive the binding.
    void BindField(IFieldAccess* dataSet, const QString& fieldName, bool clearToNull);
    void unbind();

    IFieldAccess* dataSet() const { return m_dataSet; }
    QString dataField() const { return m_field; }
    bool clearToNull() const { return m_clearToNull; }

    // The date of a field value: a date value as it is; a text read by position
    // ("yyyy-MM-dd": year 1-4, month 6-7, day 9-10). Null or empty text: a null QDate.
    // Throws ClientError for a text that is no such date.
    static QDate dateFromField(const QVariant& value);

    // The date of a typed text; a null QDate for a text that names no date.
    static QDate parseTyped(const QString& text);
    static QString refusalText(const QString& typed);

    // "Today" of the calendar's button and of an empty edit's calendar page: the client's
    // clock once the main window sets it, the local date before.
    static void setTodaySource(std::function<QDate()> today);
    static QDate today();

    // The text box a typed date goes into while it is typed; null when none is open.
    QLineEdit* typingBox() const;

protected:
    // Delete or Backspace with the whole date selected empties the edit.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void writeBack();
    void startTyping(const QString& first);
    void commitTyping();
    void cancelTyping();
    bool eventFilter(QObject* watched, QEvent* event) override;

    IFieldAccess* m_dataSet = nullptr;
    QString m_field;
    bool m_clearToNull = true;
    bool m_loading = false;
    QLineEdit* m_typing = nullptr;
    bool m_committing = false;
};
