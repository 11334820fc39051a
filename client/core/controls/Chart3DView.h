#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

// The 3-D view of an analysis chart, drawn here because the chart library draws flat: a pie
// as a tilted disc with its rim, or bars as blocks with top and side faces. Zoom (1 to 200,
// 100 fills the plot), rotation and elevation (270 to 450) follow the chart's track bars:
// rotation turns the pie's start and the direction the blocks' depth runs, elevation tilts
// the disc (360 looks straight down on it) and raises the blocks' tops.
class TChart3DView : public QWidget
{
    Q_OBJECT

public:
    struct Item
    {
        QString label;
        double value = 0;
        QColor color; // invalid: the next colour of the view's own palette
    };
    enum Kind
    {
        Pie = 0,
        Bar = 1
    };

    explicit TChart3DView(QWidget* parent = nullptr);

    void setItems(const QList<Item>& items);
    QList<Item> items() const { return m_items; }
    void setKind(int kind);
    int kind() const { return m_kind; }
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setView(int zoom, int rotation, int elevation);

    // The pie's top ellipse and the height of its rim inside a plot rectangle.
    struct PieShape
    {
        QRectF top;
        qreal depth = 0;
    };
    static PieShape pieShape(const QRectF& plot, int zoom, int elevation);
    // Each item's slice as start and span in degrees (counter-clockwise from three
    // o'clock), starting at the rotation; items at or below 0 get no slice.
    struct Span
    {
        qreal start = 0;
        qreal span = 0;
    };
    static QList<Span> pieSpans(const QList<Item>& items, int rotation);
    // The offset of a block's back face from its front face.
    static QPointF barDepth(qreal barWidth, int rotation, int elevation);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPie(QPainter& p, const QRectF& plot);
    void paintBars(QPainter& p, const QRectF& plot);
    QRectF paintLegend(QPainter& p, const QRectF& area);

    QList<Item> m_items;
    int m_kind = Pie;
    QString m_title;
    int m_zoom = 100;
    int m_rotation = 360;
    int m_elevation = 315;
};
