#include "TreeClicks.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

TreeClicks::TreeClicks(QTreeWidget* tree, std::function<void()> click)
    : QObject(tree), m_tree(tree), m_click(std::move(click))
{
    tree->viewport()->installEventFilter(this);
    tree->installEventFilter(this);
}

bool TreeClicks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (QTreeWidgetItem* item = m_tree->itemAt(mouse->position().toPoint()))
            m_tree->setCurrentItem(item);
        m_click();
        // The tree still gets the press: its branch arrows and double-clicks open and
        // close nodes only when it saw the press that started them.
        return false;
    }
    if (event->type() == QEvent::KeyRelease && watched == m_tree) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right ||
             key == Qt::Key_Down) &&
            m_tree->currentItem())
            m_click();
    }
    return false;
}
