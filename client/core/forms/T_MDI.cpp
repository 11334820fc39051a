/*
 * Connects list windows with the main window: their status text, their menu rights and their place
 * in its window area. The status sink and the rights hook are shared by the whole program, and
 * without them the calls do nothing. Activating a window writes its status, and closing it clears
 * the text.
 */
#include "T_MDI.h"

#include "Filter.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

TT_MDIForm::StatusSink g_statusSink;
TT_MDIForm::MenuRightsHook g_menuRightsHook;

// The main window's area for list windows, when the program runs one.
QMdiArea* listWindowArea()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* area = top->findChild<QMdiArea*>())
            return area;
    }
    return nullptr;
}

} // namespace

TT_MDIForm::TT_MDIForm(QWidget* parent) : TT_RootForm(parent)
{
    setWindowTitle(QStringLiteral("子窗口模板"));
    setModal(false);
    // In a constructor this runs the version of this class, even if a descendant overrides it.
    ClearStatus();
    FindDialog = new TFilterForm(this);
    setAttribute(Qt::WA_DeleteOnClose);
}

void TT_MDIForm::ShowStatus()
{
    ClearStatus();
}

void TT_MDIForm::ClearStatus()
{
    showStatusText(QString());
}

void TT_MDIForm::Find()
{
    FindDialog->exec();
    ShowStatus();
}

void TT_MDIForm::UpdateMenuRights()
{
    if (g_menuRightsHook) {
        g_menuRightsHook(this);
    }
}

QString TT_MDIForm::recordCountText(int count, bool totalWording)
{
    return (totalWording ? QStringLiteral("共计") : QStringLiteral("共")) + QString::number(count) +
           QStringLiteral("条记录");
}

void TT_MDIForm::ShowRecordCount(int count, bool totalWording)
{
    showStatusText(recordCountText(count, totalWording));
}

void TT_MDIForm::ShowInMainWindow(TT_MDIForm* window)
{
    QMdiArea* area = listWindowArea();
    if (!area) {
        window->setWindowFlag(Qt::Window);
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    // The area wraps the window in a frame that becomes its parent; BringToFront() finds the frame
    // through that parent.
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A list window that closes itself takes its frame with it.
    connect(window, &QObject::destroyed, sub, [sub] { sub->deleteLater(); });
    window->show();
    sub->show();
    area->setActiveSubWindow(sub);
}

void TT_MDIForm::BringToFront(TT_MDIForm* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        // A minimized frame is restored first, since making it active would not be enough to show
        // its content.
        if (sub->isMinimized())
            sub->showNormal();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void TT_MDIForm::setStatusSink(StatusSink sink)
{
    g_statusSink = std::move(sink);
}

void TT_MDIForm::showStatusText(const QString& text)
{
    if (g_statusSink) {
        g_statusSink(text);
    }
}

void TT_MDIForm::setMenuRightsHook(MenuRightsHook hook)
{
    g_menuRightsHook = std::move(hook);
}

void TT_MDIForm::ApplyMenuRights(const RightCheck& hasRight)
{
    const MenuRights& m = m_menuRights;
    if (m.rightClass.isEmpty()) {
        return;
    }
    const bool rows = m.listHasRows && m.listHasRows();
    // Edit and delete need the right and a row to act on, insert just the right. With the edit
    // right and an empty list, rows is false and needsRows true, so edit is disabled.
    const auto enable = [&](QAction* action, int right, bool needsRows) {
        // The actions are held by QPointer, so one that was not set or is already deleted arrives
        // as null and is skipped.
        if (action) {
            action->setEnabled(hasRight(m.rightClass, right) && (rows || !needsRows));
        }
    };
    enable(m.newAction, 0, false);
    enable(m.editAction, 1, true);
    enable(m.deleteAction, 2, true);
}

void TT_MDIForm::FormActivate()
{
    TT_RootForm::FormActivate();
    ShowStatus();
}

// The status panel is shared, so the count of a closed window must not stay in it.
void TT_MDIForm::FormClose()
{
    TT_RootForm::FormClose();
    ClearStatus();
}
