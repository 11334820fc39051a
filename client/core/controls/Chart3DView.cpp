/*
 * Paints a pie or a bar chart with plain QPainter calls, giving flat shapes an offset to look
 * solid. The setters only store their values, kept in range, and ask for a repaint. paintEvent
 * then cuts the title off the top and the legend off the right, and hands the rest to paintPie or
 * paintBars. The static functions pieShape, pieSpans and barDepth work out the geometry from their
 * arguments alone, so they need no widget. Angles run counter-clockwise from three o'clock
 * throughout the pie code.
 */
#include "Chart3DView.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kSteps = 90; // arc points per half turn of the rim

// Screen y grows downwards, so the sine is subtracted: 90 degrees gives the top of the ellipse and
// 270 the bottom.
QPointF onEllipse(const QRectF& e, qreal degrees)
{
    const qreal a = qDegreesToRadians(degrees);
    return {e.center().x() + e.width() / 2 * std::cos(a),
            e.center().y() - e.height() / 2 * std::sin(a)};
}

// The rim between two angles, as the outline of the wall below the top ellipse.
QPolygonF rimWall(const QRectF& top, qreal depth, qreal from, qreal to)
{
    QPolygonF wall;
    // One step covers two degrees, so a 60 degree arc takes 30. A slice of 1 degree would get a
    // single step and is raised to two.
    const int steps = std::max(2, int(std::ceil((to - from) / 180.0 * kSteps)));
    for (int i = 0; i <= steps; ++i)
        wall << onEllipse(top, from + (to - from) * i / steps);
    // The lower edge runs backwards from to to from, so that the outline closes without crossing
    // itself.
    for (int i = steps; i >= 0; --i)
        wall << onEllipse(top, from + (to - from) * i / steps) + QPointF(0, depth);
    return wall;
}

// The colours of the items, in turn, for items that bring none.
QColor paletteColor(int index)
{
    static const QList<QColor> colors{QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53),
                                      QColor(0xf6, 0xa6, 0x25), QColor(0x6d, 0x5f, 0xd5),
                                      QColor(0xbf, 0x59, 0x3e), QColor(0x2b, 0xb6, 0x9a),
                                      QColor(0xe0, 0x5a, 0x8c), QColor(0x8a, 0x8a, 0x8a)};
    // The colours repeat after eight, so index 8 gets the first again; index must not be negative.
    return colors.at(index % colors.size());
}

QString valueText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

TChart3DView::TChart3DView(QWidget* parent) : QWidget(parent)
{
    // Qt fills the white background before paintEvent runs, which therefore doesn't clear anything
    // itself.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TChart3DView::setItems(const QList<Item>& items)
{
    m_items = items;
    // Missing colours are filled in the stored copy, so the painting code can use item.color
    // unchecked and items() returns the filled colours. The choice goes by position: an uncoloured
    // third item gets the third colour even if the first two bring their own.
    for (int i = 0; i < m_items.size(); ++i)
        if (!m_items[i].color.isValid())
            m_items[i].color = paletteColor(i);
    update();
}

void TChart3DView::setKind(int kind)
{
    // Any number other than Bar becomes Pie.
    m_kind = kind == Bar ? Bar : Pie;
    update();
}

void TChart3DView::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void TChart3DView::setView(int zoom, int rotation, int elevation)
{
    m_zoom = std::clamp(zoom, 1, 200);
    m_rotation = std::clamp(rotation, 270, 450);
    m_elevation = std::clamp(elevation, 270, 450);
    update();
}

TChart3DView::PieShape TChart3DView::pieShape(const QRectF& plot, int zoom, int elevation)
{
    // Elevation 360 looks straight down; 270 and 450 look along the table top, where a
    // disc of no height would vanish, so the tilt keeps a sliver of the top.
    const qreal tilt = qDegreesToRadians(qreal(std::clamp(elevation, 270, 450) - 270));
    // At elevation 360 flatten is 1 and rim 0, a full circle without a wall. At 315 both are about
    // 0.71; at 270 flatten stops at 0.15 while rim reaches 1.
    const qreal flatten = std::max<qreal>(0.15, std::abs(std::sin(tilt)));
    const qreal rim = std::abs(std::cos(tilt));
    // A disc of width w stands w * (flatten + 0.25 * rim) high with its rim, so dividing the
    // plot's height by that factor gives the widest disc that fits. At elevation 315 the factor is
    // about 0.88, and a plot of 400 by 300 gives a side of about 339; zoom 100 then uses 0.8 of
    // it, about 272.
    const qreal side = std::min(plot.width(), plot.height() / (flatten + 0.25 * rim));
    const qreal width = side * 0.8 * std::clamp(zoom, 1, 200) / 100.0;
    PieShape shape;
    shape.depth = width * 0.25 * rim;
    const QSizeF size(width, width * flatten);
    // Ellipse and rim are centred together, which lifts the ellipse by half the depth.
    shape.top = QRectF(QPointF(plot.center().x() - size.width() / 2,
                               plot.center().y() - (size.height() + shape.depth) / 2),
                       size);
    return shape;
}

QList<TChart3DView::Span> TChart3DView::pieSpans(const QList<Item>& items, int rotation)
{
    double total = 0;
    for (const Item& item : items)
        total += std::max(0.0, item.value);
    QList<Span> spans;
    // Rotation 360 starts the first slice at three o'clock, 270 at -90 degrees and 450 at 90.
    qreal start = rotation - 360;
    for (const Item& item : items) {
        // Negative values count as 0 here as in the total. Values 1, 3 and -5 have total 4 and get
        // spans of 90, 270 and 0. Each item still gets an entry, because paintPie matches spans to
        // items by index.
        const qreal span = total > 0 ? 360.0 * std::max(0.0, item.value) / total : 0;
        spans.append({start, span});
        start += span;
    }
    return spans;
}

QPointF TChart3DView::barDepth(qreal barWidth, int rotation, int elevation)
{
    // Rotation 270 runs the depth straight to the right, 450 straight up; elevation 360
    // shows the most of the tops.
    const qreal turn = qDegreesToRadians((std::clamp(rotation, 270, 450) - 270) / 2.0);
    const qreal lift = std::max<qreal>(
        0.2, std::sin(qDegreesToRadians(qreal(std::clamp(elevation, 270, 450) - 270))));
    const qreal depth = barWidth * 0.4;
    // For a positive barWidth x is never below 0 and y never above 0, so the back face lies to the
    // right and up; paintBars relies on these signs when it reserves room. Width 50 at rotation
    // and elevation 360 gives about (14.1, -14.1).
    return {depth * std::cos(turn), -depth * std::sin(turn) * lift};
}

void TChart3DView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    if (!m_title.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        const qreal height = p.fontMetrics().height() + 6;
        p.drawText(QRectF(area.left(), area.top(), area.width(), height), Qt::AlignCenter, m_title);
        // The legend and the charts measure their text with the painter's font, so the bold one
        // must not stay set.
        p.setFont(font());
        area.setTop(area.top() + height);
    }
    if (m_items.isEmpty() || area.width() < 20 || area.height() < 20)
        return;
    // The legend comes first because its width decides where the plot ends.
    const QRectF legend = paintLegend(p, area);
    area.setRight(legend.left() - 8);
    if (m_kind == Bar)
        paintBars(p, area);
    else
        paintPie(p, area);
}

QRectF TChart3DView::paintLegend(QPainter& p, const QRectF& area)
{
    const QFontMetrics fm = p.fontMetrics();
    qreal widest = 0;
    for (const Item& item : m_items)
        widest = std::max<qreal>(widest, fm.horizontalAdvance(item.label));
    const qreal line = fm.height() + 4;
    // The 22 pixels hold the 12 pixel colour box, the gap after it and a small margin. Labels that
    // don't fit in a third of the area are elided below.
    const qreal width = std::min(area.width() / 3, widest + 22);
    const QRectF box(area.right() - width, area.top(), width, area.height());
    // The lines are centred in the box; when there are too many, they start at its top and run out
    // below.
    qreal y = box.top() + std::max<qreal>(0, (box.height() - line * m_items.size()) / 2);
    for (const Item& item : m_items) {
        p.fillRect(QRectF(box.left(), y + 3, 12, line - 8), item.color);
        p.drawText(QRectF(box.left() + 18, y, width - 18, line), Qt::AlignVCenter,
                   fm.elidedText(item.label, Qt::ElideRight, int(width - 18)));
        y += line;
    }
    return box;
}

void TChart3DView::paintPie(QPainter& p, const QRectF& plot)
{
    const PieShape shape = pieShape(plot, m_zoom, m_elevation);
    const QList<Span> spans = pieSpans(m_items, m_rotation);
    p.setPen(QPen(QColor(60, 60, 60), 0.8));
    // The rim shows only on the near half of the disc (180 to 360 degrees); it is drawn
    // first so that the tops cover its upper edge.
    if (shape.depth > 0) {
        for (int i = 0; i < spans.size(); ++i) {
            const qreal from = spans[i].start;
            const qreal to = from + spans[i].span;
            // Angles here run from -90 to at most 450, so the near half has to be tried at several
            // full turns. A single item at rotation 270 spans -90 to 270 and gets two walls, -90
            // to 0 and 180 to 270.
            for (int turn = -2; turn <= 1; ++turn) {
                const qreal lo = std::max(from, 180.0 + 360 * turn);
                const qreal hi = std::min(to, 360.0 + 360 * turn);
                if (hi <= lo)
                    continue;
                p.setBrush(m_items[i].color.darker(140));
                p.drawPolygon(rimWall(shape.top, shape.depth, lo, hi));
            }
        }
    }
    for (int i = 0; i < spans.size(); ++i) {
        if (spans[i].span <= 0)
            continue;
        p.setBrush(m_items[i].color);
        // drawPie counts in sixteenths of a degree. Rounding the span up keeps a very thin slice
        // visible: 0.01 degrees is 0.16 units and becomes 1.
        p.drawPie(shape.top, int(spans[i].start * 16), int(std::ceil(spans[i].span * 16)));
    }
    // Each slice's share beside its middle.
    p.setPen(palette().color(QPalette::WindowText));
    const QRectF outer = shape.top.adjusted(-28, -12, 28, 12);
    const double total =
        std::accumulate(m_items.cbegin(), m_items.cend(), 0.0, [](double sum, const Item& item) {
            return sum + std::max(0.0, item.value);
        });
    for (int i = 0; i < spans.size(); ++i) {
        if (spans[i].span <= 0 || total <= 0)
            continue;
        QPointF at = onEllipse(outer, spans[i].start + spans[i].span / 2);
        // fmod keeps the sign of its argument, so two turns are added first: -70 becomes 650 and
        // then 290. Labels on the near half move down by the depth to clear the rim.
        const qreal mid = std::fmod(spans[i].start + spans[i].span / 2 + 720, 360);
        if (mid > 180)
            at.ry() += shape.depth;
        const QString text = valueText(m_items[i].value);
        const qreal w = p.fontMetrics().horizontalAdvance(text);
        // drawText places the text's baseline at the point, hence half the width to the left and
        // about half the ascent down.
        p.drawText(QPointF(at.x() - w / 2, at.y() + p.fontMetrics().ascent() / 2), text);
    }
}

void TChart3DView::paintBars(QPainter& p, const QRectF& plot)
{
    const QFontMetrics fm = p.fontMetrics();
    const qreal zoom = std::clamp(m_zoom, 1, 200) / 100.0;
    // Zoom scales the plot about its centre; beyond 100 the blocks may leave the widget.
    QRectF area(0, 0, plot.width() * zoom, plot.height() * zoom);
    area.moveCenter(plot.center());
    // This leaves room for the axis numbers on the left, one text line above and the item labels
    // below.
    area.adjust(fm.horizontalAdvance(QStringLiteral("0000000.00")), fm.height(), 0,
                -fm.height() - 4);
    const int n = int(m_items.size());
    const qreal slot = area.width() / std::max(1, n);
    // The gap beside a block is 0.225 of a slot and its depth at most 0.55 * 0.4 = 0.22, so the
    // back face stays within its own slot. Changing either factor can break this.
    const qreal barWidth = slot * 0.55;
    const QPointF depth = barDepth(barWidth, m_rotation, m_elevation);
    area.adjust(0, -depth.y(), -depth.x(), 0);
    // Both limits start at 0 so that the zero line is always on the scale. Values -2 and 6 give a
    // range of 8, with the zero line a quarter of the way up.
    double highest = 0;
    double lowest = 0;
    for (const Item& item : m_items) {
        highest = std::max(highest, item.value);
        lowest = std::min(lowest, item.value);
    }
    // With every value 0 the range would be 0; using 1 avoids the division by zero.
    const double range = highest - lowest > 0 ? highest - lowest : 1;
    const auto yOf = [&](double v) { return area.bottom() - (v - lowest) / range * area.height(); };
    const qreal base = yOf(0);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawLine(QPointF(area.left(), base), QPointF(area.right() + depth.x(), base));
    p.drawLine(QPointF(area.left(), area.top()), QPointF(area.left(), area.bottom()));
    for (double v : {lowest, highest}) {
        const QString text = valueText(v);
        p.drawText(QPointF(area.left() - fm.horizontalAdvance(text) - 4, yOf(v) + fm.ascent() / 2),
                   text);
    }
    p.setPen(QPen(QColor(60, 60, 60), 0.8));
    for (int i = 0; i < n; ++i) {
        const Item& item = m_items[i];
        const qreal left = area.left() + slot * i + (slot - barWidth) / 2;
        // For a negative value the first corner lies below the base line. normalized() swaps the
        // edges, so the faces below can take topLeft as the upper corner either way.
        const QRectF front =
            QRectF(QPointF(left, yOf(item.value)), QPointF(left + barWidth, base)).normalized();
        const QPolygonF top{front.topLeft(), front.topLeft() + depth, front.topRight() + depth,
                            front.topRight()};
        const QPolygonF side{front.topRight(), front.topRight() + depth,
                             front.bottomRight() + depth, front.bottomRight()};
        p.setBrush(item.color.darker(150));
        p.drawPolygon(side);
        p.setBrush(item.color.lighter(125));
        p.drawPolygon(top);
        p.setBrush(item.color);
        p.drawRect(front);
        const QString label = fm.elidedText(item.label, Qt::ElideRight, int(slot));
        // Labels hang from the bottom of the area, not from the zero line, so blocks of negative
        // values end above them.
        p.drawText(QRectF(area.left() + slot * i, area.bottom() + 4, slot, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, label);
    }
}
