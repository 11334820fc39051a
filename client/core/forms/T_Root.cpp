/*
 * Turns Qt's show, activate and close events into the steps FormShow(), FormActivate() and
 * FormClose(), which descendants extend. Showing prepares grids, date boxes and trees, and
 * activating fits the drop-downs. Controls are looked up among the window's children each time, so
 * one added later is reached when the step next runs.
 */
#include "T_Root.h"

#include "LQDBGrid.h"
#include "LQDateEdit.h"
#include "PopupEscape.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QShowEvent>
#include <QTreeView>

TT_RootForm::TT_RootForm(QWidget* parent) : QDialog(parent)
{
    PopupEscape::install(); // Esc on a drop-down closes the drop-down only
    setWindowTitle(QStringLiteral("模板窗口"));
}

void TT_RootForm::PrepareControls()
{
    const QList<TLQDBGrid*> grids = findChildren<TLQDBGrid*>();
    for (TLQDBGrid* grid : grids) {
        // once per grid: a later show must not undo what the user changed meanwhile
        if (!grid->layoutFile() && TLQDBGrid::userSettings()) {
            grid->setLayoutFile(TLQDBGrid::userSettings());
            grid->LoadLayout();
        }
        grid->applyCustomCaptions();
    }
    const QList<QDateEdit*> dateEdits = findChildren<QDateEdit*>();
    for (QDateEdit* edit : dateEdits) {
        if (qobject_cast<TLQDateEdit*>(edit)) {
            continue; // formats its own dates
        }
        edit->setDisplayFormat(QString::fromUtf8(TLQDateEdit::DisplayFormat));
        edit->setCalendarPopup(true);
        edit->setFrame(false);
    }
    HookFieldDisplay();
}

void TT_RootForm::LockTreeViews()
{
    const QList<QTreeView*> trees = findChildren<QTreeView*>();
    for (QTreeView* tree : trees) {
        // This stops editing by the user; code can still change the items.
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

// Up to 8 items add 10 pixels, 9 or more add 25: a widest text of 100 gives 110 for 8 items and
// 125 for 9.
int TT_RootForm::dropDownWidth(int widestText, int itemCount)
{
    return widestText + (itemCount < 9 ? 10 : 25);
}

void TT_RootForm::FitComboDropDown(QComboBox* combo)
{
    const QFontMetrics metrics(combo->view()->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)));
    }
    // The width is set on the list, not the box, so long items can be read in a narrow box.
    combo->view()->setMinimumWidth(dropDownWidth(widest, combo->count()));
    if (combo->isEditable() && combo->lineEdit()) {
        // Shows a text longer than the box from its beginning.
        combo->lineEdit()->setCursorPosition(0);
    }
}

// Null and widgets of other kinds give false, since the cast returns null for them.
bool TT_RootForm::isPasswordBox(const QWidget* widget)
{
    const auto* line = qobject_cast<const QLineEdit*>(widget);
    return line && (line->echoMode() == QLineEdit::Password ||
                    line->echoMode() == QLineEdit::PasswordEchoOnEdit);
}

void TT_RootForm::FormShow()
{
    PrepareControls();
    LockTreeViews();
}

// Measured at each activation, because items may have changed since the last one.
void TT_RootForm::FormActivate()
{
    const QList<QComboBox*> combos = findChildren<QComboBox*>();
    for (QComboBox* combo : combos) {
        FitComboDropDown(combo);
    }
    HookFieldDisplay();
}

void TT_RootForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, and
    // must not prepare the window again.
    if (!event->spontaneous()) {
        FormShow();
    }
}

// accept() and reject() both end here, so FormClose() runs for either, before QDialog hides the
// window.
void TT_RootForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

bool TT_RootForm::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) {
        FormActivate();
    }
    return handled;
}
