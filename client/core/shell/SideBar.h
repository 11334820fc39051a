#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;

// The main window's navigation bar ("导航窗口"): six collapsible groups of buttons, of which
// one is open at a time. The full bar has large buttons with the picture above the text,
// the compact one (for narrow screens) small buttons with the picture beside it and the
// lower group heights. A button's tag is what the main window's navigation handler opens.
class TSideBar : public QWidget
{
    Q_OBJECT

public:
    explicit TSideBar(bool compact, QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }
    int groupCount() const { return int(m_groups.size()); }
    QString groupCaption(int group) const;
    int groupHeight(int group) const;
    bool isGroupOpen(int group) const;
    QPushButton* groupHeader(int group) const;
    QList<QToolButton*> buttons() const;
    QToolButton* buttonOf(int tag) const;

    // Group heights as the bar's kind gives them; the first group open, the others closed.
    void LayoutSidePanels();
    // The accordion: the clicked group opens when it is closed, every other open group
    // closes. A click arriving while one is being handled is dropped.
    void suiPanel1Click(int group);
    bool GroupBusy = false;

    // Enables the buttons whose tag has a window the user can open; the buttons that the
    // bar always keeps disabled stay so.
    void updateEnabled(const std::function<bool(int tag)>& available);

    // The simple picture of a navigation button: a rounded tile in the group's colour with
    // the caption's first character.
    static QIcon buttonIcon(const QString& caption, int group, int size);

signals:
    void navigate(int tag);

private:
    struct Group
    {
        QWidget* frame = nullptr;
        QPushButton* header = nullptr;
        QWidget* body = nullptr;
        int height = 0;
        bool open = false;
        QList<QToolButton*> buttons;
    };
    void setGroupOpen(int group, bool open);

    bool m_compact;
    QList<Group> m_groups;
};
