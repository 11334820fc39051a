#pragma once

#include <QObject>

#include <functional>

class QTreeWidget;

// Runs a tree's click after a mouse-down (which first selects the node under the pointer)
// or an arrow key released on it while a node is selected.
class TreeClicks : public QObject
{
public:
    TreeClicks(QTreeWidget* tree, std::function<void()> click);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* m_tree;
    std::function<void()> m_click;
};
