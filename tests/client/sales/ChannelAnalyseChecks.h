/*
 * Drives the window by setting its boxes and calling its handlers directly, then compares result
 * rows, titles and footers with figures worked out from the fixture. A check sets the period, runs
 * the query with suiButton1Click and then reads the page's result; the rows belong to the last
 * run, so a changed box needs another one. Choices stay in the window afterwards: classification
 * leaves the region on 华南 while the other checks expect channels of both regions, so they need a
 * window without that filter.
 */
#pragma once

// What the channel analysis window shows over the channel fixture (ChannelFixture.h), the
// same on a local file and through the application server. Rows are compared sorted: the
// order of equal counts and of names is the database's collation's.
#include <AnalyseChart.h>
#include <ChannelAnalyse.h>
#include <ChannelRules.h>
#include <DataSet.h>
#include <LQDateEdit.h>
#include <TotalsFooter.h>

#include <QChart>
#include <QComboBox>
#include <QTest>

namespace channelchecks {

// Joins the named fields of a row with bars, an empty value leaving nothing between them. The sort
// goes by character code, so expected lists must be written in that order: "|1|25.00%" comes
// before "金牌|2|50.00%".
inline QStringList sortedRows(const kestrel::DataSet& data, const QStringList& fields)
{
    QStringList out;
    for (int row = 0; row < data.recordCount(); ++row) {
        QStringList cells;
        for (const QString& field : fields)
            cells << data.textAt(row, data.fieldIndex(field));
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

inline double ratioSum(const kestrel::DataSet& data, const QString& field)
{
    double sum = 0;
    for (int row = 0; row < data.recordCount(); ++row)
        sum += data.textAt(row, data.fieldIndex(field)).remove(QLatin1Char('%')).toDouble();
    return sum;
}

inline void chooseYear2024(TChannelAnalyseForm& window)
{
    window.suiComboBox3->setCurrentText(QStringLiteral("自定义"));
    window.suiComboBox3Change();
    // The dates are set after the handler has run, so they are the ones the query finds.
    window.jzDateEdit1->setDate(QDate(2024, 1, 1));
    window.jzDateEdit2->setDate(QDate(2024, 12, 31));
}

// Picks no page itself, so the class page must be the current one when it is called.
inline void classification(TChannelAnalyseForm& window)
{
    chooseYear2024(window);
    const auto& page = window.page(TChannelAnalyseForm::kClassPage);
    window.ClassList->setCurrentIndex(0);
    window.suiButton1Click();
    // H1 and H2 share 金牌, 2 of the 4 visible channels or 50.00%; H4 has no rate and forms the
    // group with the empty name.
    QCOMPARE(sortedRows(*page.result, {"GroupName", "GroupCount", "GroupRatio"}),
             (QStringList{"|1|25.00%", "金牌|2|50.00%", "银牌|1|25.00%"}));
    QCOMPARE(ratioSum(*page.result, ChannelRules::ratioField()), 100.0);
    QCOMPARE(page.footer->totalText("GroupCount"), QStringLiteral("4"));
    QCOMPARE(page.grid->columnTitle(0), QStringLiteral("渠道等级"));
    QCOMPARE(page.chart->chart()->title(), QStringLiteral("渠道等级"));

    // A new classification re-titles the chart only; the rows wait for the next run.
    window.ClassList->setCurrentIndex(7);
    window.suiComboBox10Change();
    QCOMPARE(page.chart->chart()->title(), QStringLiteral("自定义7"));
    QCOMPARE(page.grid->columnTitle(0), QStringLiteral("渠道等级"));
    QCOMPARE(page.result->recordCount(), 3);
    window.suiButton1Click();
    // Only H1 has a value for this classification, so the other three fall into the empty group.
    QCOMPARE(sortedRows(*page.result, {"GroupName", "GroupCount"}), (QStringList{"|3", "甲类|1"}));
    QCOMPARE(page.grid->columnTitle(0), QStringLiteral("自定义7"));

    // The filter bar's region: only the channels of 华南.
    window.suiComboBox4->setCurrentText(QStringLiteral("华南"));
    window.ClassList->setCurrentIndex(6);
    window.suiButton1Click();
    // The share is taken of the filtered channels: H1 and H2 are 2 of 2, not 2 of 4.
    QCOMPARE(sortedRows(*page.result, {"GroupName", "GroupCount", "GroupRatio"}),
             QStringList{"华南|2|100.00%"});
}

inline void trend(TChannelAnalyseForm& window)
{
    chooseYear2024(window);
    window.SpeedButton1Click(TChannelAnalyseForm::kTrendPage);
    window.suiButton1Click();
    const auto& page = window.page(TChannelAnalyseForm::kTrendPage);
    // H1 and H2 fall in January, H3 and H4 in March. A month without visible channels gets no row;
    // February has only Zhou's H5.
    QCOMPARE(sortedRows(*page.result, {"GroupName", "GroupCount"}),
             (QStringList{"2024-01|2", "2024-03|2"}));
    QCOMPARE(page.chart->chart()->title(), QStringLiteral("月份"));
    QCOMPARE(page.footer->totalText("GroupCount"), QStringLiteral("4"));
}

inline void followUp(TChannelAnalyseForm& window)
{
    chooseYear2024(window);
    window.SpeedButton1Click(TChannelAnalyseForm::kFollowUpPage);
    const auto& page = window.page(TChannelAnalyseForm::kFollowUpPage);
    const QStringList fields{"Channel_Name", "keepcount", "FirstDate", "LastDate",
                             "Channel_Rate_Name"};
    window.suiButton1Click();
    QCOMPARE(window.ConditionFields.count(QStringLiteral("Cust_Keep.")), 0);
    // Without a contact condition, channels never contacted stay in the list with count 0 and
    // empty dates.
    QCOMPARE(sortedRows(*page.result, fields),
             (QStringList{"Head|0|||", "North-1|1|2024-04-01|2024-04-01|银牌",
                          "South-1|3|2024-02-01|2024-03-01|金牌", "South-2|0|||金牌"}));
    QVERIFY(sortedRows(*page.result, {"Channel_Name", "User_Sale_Man_Name"})
                .contains(QStringLiteral("North-1|O'Li")));
    QCOMPARE(page.footer->totalText("keepcount"), QStringLiteral("4"));

    window.ContactWay->setCurrentText(QStringLiteral("电话"));
    window.suiButton1Click();
    QVERIFY(window.ConditionFields.endsWith(QStringLiteral(",Cust_Keep.Cust_Fashion_Name")));
    // A contact condition drops the channels without a match: Head and South-2 go, and South-1
    // keeps K1 and K3 of its three.
    QCOMPARE(sortedRows(*page.result, {"Channel_Name", "keepcount"}),
             (QStringList{"North-1|1", "South-1|2"}));

    // The contact way is cleared so that the person filters alone; with 电话 still set, South-1
    // would be lost, as O'Li's contact there (K2) was 上门. The person is the one who made the
    // contact, not the channel's owner: South-1 is Wang's.
    window.ContactWay->setCurrentIndex(0);
    window.FollowUpPerson->setCurrentText(QStringLiteral("O'Li"));
    window.suiButton1Click();
    QCOMPARE(sortedRows(*page.result, {"Channel_Name", "keepcount", "FirstDate"}),
             (QStringList{"North-1|1|2024-04-01", "South-1|1|2024-02-10"}));
}

inline void sales(TChannelAnalyseForm& window)
{
    chooseYear2024(window);
    window.SpeedButton1Click(TChannelAnalyseForm::kSalesPage);
    window.suiButton1Click();
    const auto& page = window.page(TChannelAnalyseForm::kSalesPage);
    // South-1 brought two customers, but C2 has only a quote, so its two sales are C1's 1000 +
    // 500.
    QCOMPARE(sortedRows(*page.result, {"Channel_Name", "CustCount", "SaleCount", "SaleMoney"}),
             (QStringList{"Head|0|0|0", "North-1|1|1|2000", "South-1|2|2|1500", "South-2|0|0|0"}));
    double ratios = 0;
    const int ratio = page.result->fieldIndex(u"SaleMoneyRatio");
    for (int row = 0; row < page.result->recordCount(); ++row)
        ratios += page.result->valueAt(row, ratio).toDouble();
    // The unrounded shares, 2000/3500 and 1500/3500, need not add up to exactly 100, so the sum is
    // compared to three decimals.
    QCOMPARE(qRound(ratios * 1000), 100000);
    QCOMPARE(page.footer->totalText("SaleMoney"), QStringLiteral("3500.00"));
}

} // namespace channelchecks
