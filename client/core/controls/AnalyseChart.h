#pragma once

#include <QString>
#include <QWidget>

class QBarSeries;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QPieSeries;
class QSlider;
class TChart3DView;

namespace kestrel {
class DataSet;
}

// The chart of an analysis page with its controls: the kind list ("饼状图", "柱状图"), the
// "3维立体" check box and the three track bars "缩放", "左右旋转", "上下旋转". The pie is
// series 0, the bar series 1. A chart is bound to a data set at its first showing and keeps
// that binding; each showing reads the bound rows again. The chart library draws flat, so
// the 3-D view is drawn by TChart3DView.
class TAnalyseChart : public QWidget
{
    Q_OBJECT

public:
    explicit TAnalyseChart(QWidget* parent = nullptr);

    QComboBox* kindList() const { return m_kind; }
    QCheckBox* view3D() const { return m_view3D; }
    QSlider* zoomBar() const { return m_zoom; }
    QSlider* rotationBar() const { return m_rotation; }
    QSlider* elevationBar() const { return m_elevation; }
    QChartView* chartView() const { return m_view; }
    QChart* chart() const;
    QPieSeries* pieSeries() const { return m_pie; }
    QBarSeries* barSeries() const { return m_bar; }
    // Our 3-D drawing of the same rows, laid over the flat chart while "3维立体" is
    // checked; a child of chartView(), so a bitmap of the chart view shows what is seen.
    TChart3DView* view3DChart() const { return m_view3DChart; }
    bool shows3D() const;

    bool isBound() const { return m_source != nullptr; }
    kestrel::DataSet* source() const { return m_source; }
    // The visible series: 0 pie, 1 bar, -1 none.
    int visibleSeries() const;

    // Binds (first call only), fills the series from the bound rows, shows the series of
    // kind and sets the title.
    void show(int kind, kestrel::DataSet* dataSet, const QString& labelField,
              const QString& valueField, const QString& title);

    // Drops the binding, so the next showing binds the chart to its data set (pages that
    // change their result set with the choice).
    void unbind() { m_source = nullptr; }

    // The pie's size, start angle and slice depth follow the track bars and the check box.
    void applyView();

signals:
    // The kind list changed: the page shows its chart again.
    void kindChosen(int kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillSeries();
    void fill3D(const QString& title);

    QComboBox* m_kind = nullptr;
    QCheckBox* m_view3D = nullptr;
    QSlider* m_zoom = nullptr;
    QSlider* m_rotation = nullptr;
    QSlider* m_elevation = nullptr;
    QChartView* m_view = nullptr;
    QPieSeries* m_pie = nullptr;
    QBarSeries* m_bar = nullptr;
    TChart3DView* m_view3DChart = nullptr;
    kestrel::DataSet* m_source = nullptr;
    QString m_labelField;
    QString m_valueField;
};
