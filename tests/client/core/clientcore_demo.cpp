// Renders the client core's windows to PNG files, one per window and UI style, for
// looking at them. Usage: kestrel_clientcore_demo <output folder>
#include "About.h"
#include "BackupData.h"
#include "ChartBitmap.h"
#include "ClientDialogs.h"
#include "DemoShots.h"
#include "KestrelApplication.h"
#include "LQDateEdit.h"
#include "PeriodChoice.h"
#include "Set_UserUI.h"
#include "T_Dialog.h"
#include "T_Set.h"
#include "TreeFill.h"
#include "UiStyle.h"

#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPieSeries>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using demo::save;

namespace {

// A customer editor as the suite's editors look: labels, fields, a date, a period and a
// classification tree.
class SampleEditor : public TT_SetForm
{
public:
    // Builds the whole content into contentPanel(). The layouts take over the widgets created
    // without a parent, so nothing made with new here is deleted by hand.
    SampleEditor()
    {
        setWindowTitle(QStringLiteral("客户资料"));
        auto* row = new QHBoxLayout(contentPanel());
        auto* tree = new QTreeWidget(contentPanel());
        tree->setHeaderHidden(true);
        // Each row is id, parent id and text, and "-1" puts a row on the first level below the
        // root text. For example, {"11", "1", "北京"} hangs below 华北, whose id is "1". Parents stand
        // before their children here.
        TreeFill::FillTreeView({{"1", "-1", "华北"},
                                {"11", "1", "北京"},
                                {"12", "1", "天津"},
                                {"2", "-1", "华东"},
                                {"21", "2", "上海"}},
                               tree, QStringLiteral("全部客户"));
        tree->expandAll();
        // Goes from the root 全部客户 to its first child 华北 and on to 北京. None of the steps is checked
        // for null, so the sample rows must keep this depth.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
        tree->setFixedWidth(150);
        row->addWidget(tree);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("客户名称："),
                     new QLineEdit(QStringLiteral("北京晨星科技有限公司")));
        auto* date = new TLQDateEdit;
        // A fixed date keeps the pictures the same from run to run.
        date->setDateValue(QDate(2024, 5, 15));
        form->addRow(QStringLiteral("签约日期："), date);
        auto* empty = new TLQDateEdit;
        form->addRow(QStringLiteral("回访日期："), empty);
        auto* period = new QComboBox;
        period->addItems(PeriodChoice::names());
        // The fifth name, counted from 0. It has to be chosen before ApplyPeriod() below, which is
        // given currentText().
        period->setCurrentIndex(4);
        form->addRow(QStringLiteral("统计期间："), period);
        auto* from = new QDateEdit;
        auto* to = new QDateEdit;
        // The reference date comes from a function, which returns a fixed day here, so the range
        // in the picture does not move with the calendar.
        PeriodChoice::ApplyPeriod(period->currentText(), from, to,
                                  [] { return QDate(2024, 5, 15); });
        auto* range = new QHBoxLayout;
        range->addWidget(from);
        range->addWidget(new QLabel(QStringLiteral("至")));
        range->addWidget(to);
        form->addRow(QStringLiteral("日期范围："), range);
        row->addLayout(form);
        resize(560, 300);
    }
};

} // namespace

int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    UiStyleManager styles;

    for (int uiType = 0; uiType <= 4; ++uiType) {
        // The style is applied before the two forms are created, so they are built under it.
        styles.ApplyUIStyle(uiType);
        // The style's name becomes part of the file names, which keeps the pictures of the five
        // passes apart.
        const QString style = UiStyleManager::styleName(*styles.current());
        SampleEditor editor;
        editor.ActionCode = 1;
        save(&editor, out, QStringLiteral("editor_") + style);
        TSet_UserUIForm styleDialog(&styles);
        save(&styleDialog, out, QStringLiteral("uistyle_") + style);
        editor.hide();
        styleDialog.hide();
    }

    // The loop leaves type 4 in force; the remaining pictures are taken in style 1.
    styles.ApplyUIStyle(1);
    // The error text has a lone carriage return between its two sentences, so the picture also
    // shows what the box makes of such a break.
    const QList<QPair<DialogKind, QString>> dialogs{
        {DialogKind::Warning, QStringLiteral("余额不足!")},
        {DialogKind::Information, QStringLiteral("修改密码成功")},
        {DialogKind::Error, QStringLiteral("更新数据出错，错误信息如下：\r请指定处理的动作！")},
        {DialogKind::Question, QStringLiteral("该文件已经存在，要覆盖吗？")},
    };
    int n = 0;
    for (const auto& [kind, text] : dialogs) {
        auto box = ClientDialogs::build(kind, text);
        // The number is raised before it is used, so the files are dialog_1 to dialog_4 in the
        // order of the list.
        save(box.get(), out, QStringLiteral("dialog_%1").arg(++n));
        box->hide();
    }

    TAboutForm about(QStringLiteral("KestrelDesk"), 2, 1);
    about.showSplashText(QStringLiteral("正在初始化用户权限数据..."));
    save(&about, out, QStringLiteral("about"));
    about.hide();

    // The form gets a null pointer here: only its pages and path fields are used for the pictures,
    // and no backup or restore is started.
    TBackupDataForm backup(nullptr);
    save(&backup, out, QStringLiteral("backup"));
    backup.backupPathEdit()->setText(QStringLiteral("/home/kestrel/备份/客户数据.auf"));
    save(&backup, out, QStringLiteral("backup"));
    backup.pages()->setCurrentIndex(BackupDataRules::RestorePage);
    backup.restorePathEdit()->setText(QStringLiteral("/home/kestrel/备份/上周.auf"));
    save(&backup, out, QStringLiteral("restore"));
    backup.hide();

    TLQDateEdit dateEdit;
    dateEdit.setDateValue(QDate(2024, 5, 15));
    QCalendarWidget* calendar = dateEdit.calendarWidget();
    calendar->setSelectedDate(QDate(2024, 5, 15));
    // The calendar belongs to the date edit. As a window of its own it can be shown and saved
    // alone, and adjustSize() gives it the size that its content asks for.
    calendar->setWindowFlags(Qt::Window);
    calendar->adjustSize();
    save(calendar, out, QStringLiteral("calendar"));
    calendar->hide();

    // The real popup, as a user opens it: a click on the edit's arrow, then the screen.
    TT_DialogForm popupHost;
    auto* hostLayout = new QVBoxLayout(&popupHost);
    auto* popupEdit = new TLQDateEdit;
    popupEdit->setDateValue(QDate(2024, 5, 15));
    hostLayout->addWidget(new QLabel(QStringLiteral("签约日期：")));
    hostLayout->addWidget(popupEdit);
    popupHost.resize(300, 80);
    // The host sits near the screen's corner so that it and the calendar opening below it fall
    // into the part of the screen copied further down.
    popupHost.move(40, 40);
    popupHost.show();
    QApplication::processEvents();
    // Six pixels in from the right edge at half height, where the edit draws its arrow.
    const QPointF arrow(popupEdit->width() - 6, popupEdit->height() / 2);
    // The event carries the local and the global position of the same point. Only a press is sent
    // and no release follows.
    QMouseEvent press(QEvent::MouseButtonPress, arrow, popupEdit->mapToGlobal(arrow),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popupEdit, &press);
    // Opening and painting the popup can take several rounds of events, so one call might copy the
    // screen too early.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Copies 420 x 380 pixels from the screen's top left corner. The host starts at 40, 40 and
        // is 300 wide, so its content ends at 340 and fits.
        screen->grabWindow(0, 0, 0, 420, 380).save(out.filePath(QStringLiteral("popup.png")));
    }
    popupHost.hide();

    // The chart takes over the series and the view takes over the chart, so only the view on the
    // stack needs an owner.
    auto* series = new QPieSeries;
    series->append(QStringLiteral("华北"), 42);
    series->append(QStringLiteral("华东"), 35);
    series->append(QStringLiteral("华南"), 23);
    series->setLabelsVisible(true);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(QStringLiteral("客户地区分布"));
    QChartView view(chart);
    view.resize(420, 300);
    view.show();
    QApplication::processEvents();
    const QString bitmap = out.filePath(QStringLiteral("chart"));
    // saveToFile() asks before it replaces a file, and that question would halt a run that nobody
    // watches, so the picture of an earlier run is removed first. The name is passed without
    // ".bmp" because saveToFile() adds it.
    QFile::remove(bitmap + QStringLiteral(".bmp"));
    if (ChartBitmap::saveToFile(&view, bitmap)) {
        // Reads the bitmap back and writes it as PNG like the other pictures; if saving failed,
        // this step is left out.
        QImage(bitmap + QStringLiteral(".bmp")).save(out.filePath(QStringLiteral("chart.png")));
    }
    return 0;
}
