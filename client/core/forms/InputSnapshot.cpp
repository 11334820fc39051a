/*
 * Remembers the values of a window's input controls and reports later whether they still hold.
 * take stores one value per control and connects to the models behind the item views; differs
 * reads the controls again through valueOf and checks the flag those models set. takeAtFirstInput
 * postpones take with an event filter on the application. Both begin with clear, so one object
 * holds one snapshot at a time.
 */
#include "InputSnapshot.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <functional>

namespace {

// Calls onInput once, before the first input event is delivered to its target. It filters the
// whole application because input goes to the child controls, not to the window itself, and it
// returns false throughout so that no event is swallowed.
class FirstInputWatcher : public QObject
{
public:
    FirstInputWatcher(QWidget* window, std::function<void()> onInput)
        : m_window(window), m_onInput(std::move(onInput))
    {
        qApp->installEventFilter(this);
    }
    ~FirstInputWatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::InputMethod:
            break;
        default:
            return false;
        }
        // Events for objects that are not widgets pass here too. Pop-ups and dialogs are windows
        // of their own, so the comparison leaves them out.
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (m_window && widget && widget->window() == m_window) {
            m_window = nullptr; // once
            m_onInput();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_onInput;
};

} // namespace

InputSnapshot::~InputSnapshot()
{
    clear();
}

void InputSnapshot::takeAtFirstInput(QWidget* window)
{
    clear();
    m_watcher = new FirstInputWatcher(window, [this, window] {
        // take calls clear, which deletes m_watcher. The watcher is still inside its eventFilter
        // and owns this very lambda, so it is detached first and deleted later.
        QObject* watcher = m_watcher;
        m_watcher = nullptr;
        take(window);
        watcher->deleteLater();
    });
}

QVariant InputSnapshot::valueOf(const QWidget* control)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(control)) {
        return line->text();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(control)) {
        return text->toPlainText();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control)) {
        return plain->toPlainText();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        // Both parts are needed: typing in an editable box can change the text but not the index,
        // and two entries may share a text.
        return QStringList{combo->currentText(), QString::number(combo->currentIndex())};
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control)) {
        return spin->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        // A plain push button yields an invalid value, which take skips.
        return button->isCheckable() ? QVariant(button->isChecked()) : QVariant();
    }
    return {};
}

void InputSnapshot::take(QWidget* window)
{
    clear();
    // A null window still counts as taken, with nothing to compare, so differs returns false.
    m_taken = true;
    if (!window) {
        return;
    }
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QVariant value = valueOf(control);
        if (value.isValid()) {
            m_values.append({control, value});
        }
    }
    watchModels(window);
}

void InputSnapshot::watchModels(QWidget* window)
{
    // A grid's rows change through its model, which no control value shows.
    QList<QAbstractItemModel*> models;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        // A combo box's list is its own business: its choice is compared above.
        if (qobject_cast<QComboBox*>(view->parentWidget()) || !view->model() ||
            models.contains(view->model()) || view->window() != window) {
            continue;
        }
        models.append(view->model());
    }
    for (QAbstractItemModel* model : models) {
        // The flag is not reset until clear, so a cell edited and then put back still counts as a
        // change, unlike a control's value.
        const auto changed = [this] { m_modelChanged = true; };
        m_connections << QObject::connect(model, &QAbstractItemModel::dataChanged, changed)
                      << QObject::connect(model, &QAbstractItemModel::rowsInserted, changed)
                      << QObject::connect(model, &QAbstractItemModel::rowsRemoved, changed);
    }
}

void InputSnapshot::clear()
{
    delete m_watcher;
    m_watcher = nullptr;
    // The connected lambdas hold this pointer and would otherwise last as long as the model, which
    // may outlive the snapshot.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections)) {
        QObject::disconnect(connection);
    }
    m_connections.clear();
    m_values.clear();
    m_modelChanged = false;
    m_taken = false;
}

bool InputSnapshot::differs() const
{
    if (!m_taken) {
        return false;
    }
    if (m_modelChanged) {
        return true;
    }
    for (const auto& [control, value] : m_values) {
        if (!control || valueOf(control) != value) {
            return true;
        }
    }
    return false;
}
