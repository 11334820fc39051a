/*
 * Shows label and value rows of a data set as a pie or a bar chart, flat or under a 3-D drawing
 * laid over it. show() binds the data set, refills both series and copies the rows to the 3-D
 * view; applyView() then brings size, rotation, depth and visibility in line with the controls. A
 * change in the kind list is only signalled, so the owner has to call show() for the picture to
 * follow.
 */
#include "AnalyseChart.h"

#include "Chart3DView.h"

#include <DataSet.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QSlider>
#include <QVBoxLayout>
#include <QValueAxis>

using kestrel::DataSet;

namespace {

QSlider* trackBar(int minimum, int maximum, int value)
{
    auto* bar = new QSlider(Qt::Horizontal);
    bar->setRange(minimum, maximum);
    bar->setValue(value);
    bar->setMaximumWidth(120);
    return bar;
}

} // namespace

TAnalyseChart::TAnalyseChart(QWidget* parent) : QWidget(parent)
{
    m_kind = new QComboBox;
    m_kind->addItems({QStringLiteral("饼状图"), QStringLiteral("柱状图")});
    m_view3D = new QCheckBox(QStringLiteral("3维立体"));
    m_view3D->setChecked(true);
    m_zoom = trackBar(1, 200, 100);
    // Rotation runs from 270 to 450 with 360 as the middle, which makes it 90 degrees either way.
    m_rotation = trackBar(270, 450, 360);
    m_elevation = trackBar(270, 450, 315);

    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    m_pie = new QPieSeries(chart);
    m_bar = new QBarSeries(chart);
    // Both series stay in the chart for good and are switched by visibility; with both hidden,
    // visibleSeries() gives -1 until the first show().
    chart->addSeries(m_pie);
    chart->addSeries(m_bar);
    m_pie->setVisible(false);
    m_bar->setVisible(false);
    m_view = new QChartView(chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view3DChart = new TChart3DView(m_view);
    // The 3-D view is a child of the chart view outside any layout, so the filter has to pass on
    // each resize.
    m_view->installEventFilter(this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_kind);
    controls->addWidget(m_view3D);
    controls->addWidget(new QLabel(QStringLiteral("缩放")));
    controls->addWidget(m_zoom);
    controls->addWidget(new QLabel(QStringLiteral("左右旋转")));
    controls->addWidget(m_rotation);
    controls->addWidget(new QLabel(QStringLiteral("上下旋转")));
    controls->addWidget(m_elevation);
    controls->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(controls);
    layout->addWidget(m_view, 1);

    connect(m_kind, &QComboBox::currentIndexChanged, this, &TAnalyseChart::kindChosen);
    connect(m_view3D, &QCheckBox::toggled, this, &TAnalyseChart::applyView);
    for (QSlider* bar : {m_zoom, m_rotation, m_elevation})
        connect(bar, &QSlider::valueChanged, this, &TAnalyseChart::applyView);
    // The track bars got their starting values before they were connected, so the first pass has
    // to be made by hand.
    applyView();
}

QChart* TAnalyseChart::chart() const
{
    return m_view->chart();
}

int TAnalyseChart::visibleSeries() const
{
    if (m_pie->isVisible())
        return 0;
    return m_bar->isVisible() ? 1 : -1;
}

void TAnalyseChart::show(int kind, DataSet* dataSet, const QString& labelField,
                         const QString& valueField, const QString& title)
{
    // Once bound, later calls ignore the data set and field names they bring and use only kind and
    // title, until unbind().
    if (!m_source && dataSet) {
        m_source = dataSet;
        m_labelField = labelField;
        m_valueField = valueField;
    }
    fillSeries();
    if (!m_bar->barSets().isEmpty())
        m_bar->barSets().first()->setLabel(title);
    // A kind other than 0 or 1 hides both series, and with them the 3-D view.
    m_pie->setVisible(kind == 0);
    m_bar->setVisible(kind == 1);
    for (QAbstractAxis* axis : chart()->axes())
        axis->setVisible(kind == 1);
    chart()->setTitle(title);
    m_view3DChart->setKind(kind);
    fill3D(title);
    // Needed again although fillSeries may have made the same call: the visible series has changed
    // since, and the 3-D view depends on it.
    applyView();
}

bool TAnalyseChart::shows3D() const
{
    // Asks relative to the chart view, so the answer holds even while the window itself is not on
    // screen.
    return m_view3DChart->isVisibleTo(m_view);
}

bool TAnalyseChart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        m_view3DChart->setGeometry(m_view->rect());
    return QWidget::eventFilter(watched, event);
}

void TAnalyseChart::fill3D(const QString& title)
{
    QList<TChart3DView::Item> items;
    // The pie's slices serve as the row list for both kinds, so fillSeries has to run first.
    for (QPieSlice* slice : m_pie->slices())
        items.append({slice->label(), slice->value(), QColor()});
    m_view3DChart->setItems(items);
    m_view3DChart->setTitle(title);
}

void TAnalyseChart::fillSeries()
{
    m_pie->clear();
    m_bar->clear();
    for (QAbstractAxis* axis : chart()->axes()) {
        // removeAxis hands ownership back to the caller, so the axis has to be deleted here.
        chart()->removeAxis(axis);
        delete axis;
    }
    if (!m_source || !m_source->isActive())
        return;
    const int label = m_source->fieldIndex(m_labelField);
    const int value = m_source->fieldIndex(m_valueField);
    // With a field missing, as with no active data set, both series stay empty and the chart has
    // no axes.
    if (label < 0 || value < 0)
        return;
    QStringList categories;
    auto* values = new QBarSet(m_valueField);
    double highest = 0;
    for (int row = 0; row < m_source->recordCount(); ++row) {
        const QString text = m_source->textAt(row, label);
        const double number = m_source->valueAt(row, value).toDouble();
        m_pie->append(text, number)->setLabelVisible(true);
        categories.append(text);
        values->append(number);
        highest = std::max(highest, number);
    }
    // The series takes ownership of the set here; the early returns all lie before its creation.
    m_bar->append(values);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    auto* axisY = new QValueAxis;
    // The axis leaves a tenth of headroom: a highest value of 200 gives 0 to about 220. Without a
    // positive value it runs from 0 to 1, so the range is never empty.
    axisY->setRange(0, highest > 0 ? highest * 1.1 : 1);
    // An axis must belong to the chart before a series can be attached to it.
    chart()->addAxis(axisX, Qt::AlignBottom);
    chart()->addAxis(axisY, Qt::AlignLeft);
    m_bar->attachAxis(axisX);
    m_bar->attachAxis(axisY);
    applyView();
}

void TAnalyseChart::applyView()
{
    // The charts draw flat: zoom sizes the pie, rotation turns it, elevation and the 3-D
    // view give the slices their raised look.
    m_pie->setPieSize(0.7 * m_zoom->value() / 100.0);
    // The middle position 360 gives a start of 0 degrees and 270 gives -90; the end always lies a
    // full turn further on.
    const qreal start = m_rotation->value() - 360;
    m_pie->setPieStartAngle(start);
    m_pie->setPieEndAngle(start + 360);
    const bool raised = m_view3D->isChecked();
    // Lower elevation values push the slices further out: 450 gives 0, the initial 315 gives 135 /
    // 1800 = 0.075, and 270 gives 0.1.
    const qreal depth = raised ? (450 - m_elevation->value()) / 1800.0 : 0.0;
    for (QPieSlice* slice : m_pie->slices()) {
        slice->setExploded(raised);
        slice->setExplodeDistanceFactor(depth);
    }
    chart()->setDropShadowEnabled(raised);
    m_view3DChart->setView(m_zoom->value(), m_rotation->value(), m_elevation->value());
    m_view3DChart->setGeometry(m_view->rect());
    // Nothing to draw before the first showing: the flat chart stays in front until then.
    m_view3DChart->setVisible(raised && visibleSeries() >= 0);
    // Axes newly made by fillSeries start visible, so they are hidden here unless the bars are
    // shown.
    const bool barShown = m_bar->isVisible();
    for (QAbstractAxis* axis : chart()->axes())
        axis->setVisible(barShown);
}
