/*
 * Builds the side bar as a column of collapsible groups from NavigationTable::sideGroups and keeps
 * one group open at a time. The constructor creates a header and a body of tool buttons per group,
 * then LayoutSidePanels opens the first. A header click goes to suiPanel1Click, which switches
 * groups through setGroupOpen, while a button click emits navigate with its tag. Buttons carry
 * their tag and a permanent-disable mark as Qt properties, which updateEnabled reads whenever
 * availability is applied.
 */
#include "SideBar.h"

#include "NavigationTable.h"
#include "UiStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderHeight = 26;
// The property that records a permanently disabled button; without it updateEnabled could switch
// such a button on again.
const char* const kDisabledAlways = "kestrelAlwaysDisabled";

// One colour per group; the index is taken modulo 6, so a changed number of colours means changing
// the % 6 in the constructor and in buttonIcon.
const QColor kGroupColours[] = {QColor(0x2f, 0x6f, 0xb5), QColor(0x3a, 0x94, 0x5c),
                                QColor(0xc0, 0x7a, 0x1c), QColor(0x8a, 0x4f, 0xa8),
                                QColor(0x5a, 0x6b, 0x7d), QColor(0xb5, 0x3f, 0x4a)};

} // namespace

TSideBar::TSideBar(bool compact, QWidget* parent) : QWidget(parent), m_compact(compact)
{
    setObjectName(compact ? QStringLiteral("SidePanelCompact") : QStringLiteral("SidePanelFull"));
    setFixedWidth(compact ? 118 : 140);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    const QList<SideGroup>& groups = NavigationTable::sideGroups();
    for (int g = 0; g < groups.size(); ++g) {
        const SideGroup& def = groups[g];
        Group group;
        group.height = compact ? def.compactHeight : def.fullHeight;
        group.frame = new QWidget(this);
        group.frame->setObjectName(QStringLiteral("suiPanel%1").arg(g + 1));
        auto* frameLayout = new QVBoxLayout(group.frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        frameLayout->setSpacing(0);
        group.header = new QPushButton(def.caption, group.frame);
        group.header->setObjectName(QStringLiteral("suiPanelTitle%1").arg(g + 1));
        group.header->setFixedHeight(kHeaderHeight);
        group.header->setFocusPolicy(Qt::NoFocus);
        group.header->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold;"
                           " border: 1px solid #1d3f66; border-radius: 3px; }")
                .arg(kGroupColours[g % 6].name()));
        frameLayout->addWidget(group.header);
        group.body = new QWidget(group.frame);
        group.body->setObjectName(QStringLiteral("suiPanelBody%1").arg(g + 1));
        // The selector names this body's object name, so the background does not spread to the
        // buttons inside it.
        group.body->setStyleSheet(
            QStringLiteral("#%1 { background: #eef3f9; }").arg(group.body->objectName()));
        auto* bodyLayout = new QVBoxLayout(group.body);
        bodyLayout->setContentsMargins(4, 4, 4, 4);
        bodyLayout->setSpacing(compact ? 2 : 4);
        QList<SideButton> shown;
        for (const SideButton& b : def.buttons) {
            // The compact bar takes every button, the full one leaves out those marked
            // compactOnly: the first group shows five buttons in compact form and four in full
            // form.
            if (compact || !b.compactOnly) {
                shown.append(b);
            }
        }
        // Large buttons where the group's height leaves room for them, else small ones.
        const int room = (group.height - kHeaderHeight - 8) / qMax(1, int(shown.size()));
        // The 8 subtracted above is the body's top and bottom margin, and qMax prevents a division
        // by zero in an empty group. In the full bar the first group has (258 - 26 - 8) / 4 = 56
        // and gets large buttons; the second has (144 - 26 - 8) / 3 = 36 and gets small ones.
        const bool large = !compact && room >= 54;
        const int iconSize = large ? 32 : (compact ? 16 : 20);
        // Inside this loop def is the button and hides the group's def of the same name.
        for (const SideButton& def : shown) {
            auto* button = new QToolButton(group.body);
            button->setText(def.caption);
            button->setToolTip(def.caption);
            button->setToolTipDuration(UiStyleManager::HintMs);
            button->setProperty("tag", def.tag);
            button->setProperty(kDisabledAlways, def.disabled);
            button->setAutoRaise(true);
            button->setFocusPolicy(Qt::NoFocus);
            button->setIcon(buttonIcon(def.caption, g, iconSize));
            button->setIconSize(QSize(iconSize, iconSize));
            button->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon
                                             : Qt::ToolButtonTextBesideIcon);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setEnabled(!def.disabled);
            bodyLayout->addWidget(button);
            // The tag is captured by value because def refers to an element of a local list that
            // is gone when the click comes.
            connect(button, &QToolButton::clicked, this,
                    [this, tag = def.tag] { emit navigate(tag); });
            group.buttons.append(button);
        }
        bodyLayout->addStretch(1);
        frameLayout->addWidget(group.body);
        connect(group.header, &QPushButton::clicked, this, [this, g] { suiPanel1Click(g); });
        column->addWidget(group.frame);
        m_groups.append(group);
    }
    column->addStretch(1);
    // Must follow the loop, as it works on the filled m_groups.
    LayoutSidePanels();
}

QString TSideBar::groupCaption(int group) const
{
    // value() returns a default Group for an index out of range, where operator[] would be
    // invalid; the header test then yields an empty caption.
    return m_groups.value(group).header ? m_groups[group].header->text() : QString();
}

int TSideBar::groupHeight(int group) const
{
    return m_groups.value(group).height;
}

bool TSideBar::isGroupOpen(int group) const
{
    return m_groups.value(group).open;
}

QPushButton* TSideBar::groupHeader(int group) const
{
    return m_groups.value(group).header;
}

QList<QToolButton*> TSideBar::buttons() const
{
    QList<QToolButton*> all;
    for (const Group& g : m_groups) {
        all += g.buttons;
    }
    return all;
}

// Returns the first match, or null when the tag is not on this bar. In the compact bar tag 0
// occurs twice, and the earlier button is returned.
QToolButton* TSideBar::buttonOf(int tag) const
{
    for (QToolButton* b : buttons()) {
        if (b->property("tag").toInt() == tag) {
            return b;
        }
    }
    return nullptr;
}

// Needs a valid index, since operator[] does not tolerate others; both callers here ensure that.
// The first full group switches between a frame height of 258 when open and 26, the header alone,
// when closed.
void TSideBar::setGroupOpen(int group, bool open)
{
    Group& g = m_groups[group];
    g.open = open;
    g.body->setVisible(open);
    g.frame->setFixedHeight(open ? g.height : kHeaderHeight);
}

void TSideBar::LayoutSidePanels()
{
    for (int g = 0; g < m_groups.size(); ++g) {
        setGroupOpen(g, g == 0);
    }
}

void TSideBar::suiPanel1Click(int group)
{
    // GroupBusy turns away a click that arrives while groups are still being switched.
    if (GroupBusy || group < 0 || group >= m_groups.size()) {
        return;
    }
    GroupBusy = true;
    for (int g = 0; g < m_groups.size(); ++g) {
        if (g == group) {
            // Clicking the open group's header leaves it open, so one group remains open after
            // each accepted click.
            if (!m_groups[g].open) {
                setGroupOpen(g, true);
            }
        } else if (m_groups[g].open) {
            setGroupOpen(g, false);
        }
    }
    GroupBusy = false;
}

void TSideBar::updateEnabled(const std::function<bool(int tag)>& available)
{
    for (QToolButton* b : buttons()) {
        const bool always = b->property(kDisabledAlways).toBool();
        // The callback is not asked about permanently disabled buttons. Results are not stored, so
        // this has to be called again when rights or switches change.
        b->setEnabled(!always && available(b->property("tag").toInt()));
    }
}

// Draws a rounded gradient tile in the group's colour with the caption's first character on it, so
// no image files are needed. An empty caption leaves the tile blank.
QIcon TSideBar::buttonIcon(const QString& caption, int group, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = kGroupColours[group % 6];
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour);
    QPainterPath tile;
    // The half-pixel offset centres the one-pixel outline on the pixel grid, so it stays sharp
    // under antialiasing and inside the pixmap.
    tile.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    painter.fillPath(tile, fill);
    painter.setPen(colour.darker(130));
    painter.drawPath(tile);
    QFont font = painter.font();
    // Truncated to whole pixels: size 32 gives 19, size 20 gives 12 and size 16 gives 9.
    font.setPixelSize(int(size * 0.6));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, caption.left(1));
    return QIcon(pixmap);
}
