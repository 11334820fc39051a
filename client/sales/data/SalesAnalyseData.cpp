/*
 * Fetches the goods lists and one order's lines through the analysis module. The data sets are
 * handed on as pointers from that module, whereas productRows copies the id and type name of every
 * product into plain rows, so the rules can match types without a data set.
 */
#include "SalesAnalyseData.h"

#include <DM_Analyse.h>
#include <DataSet.h>

using kestrel::DataSet;

DataSet* SalesAnalyseData::productTypes(TDM_AnalyseForm& analysis)
{
    return analysis.listIn(QStringLiteral("DM_GoodsForm"), QStringLiteral("pmx_Product_Type"));
}

QList<AnalyseRules::ProductRow> SalesAnalyseData::productRows(TDM_AnalyseForm& analysis)
{
    const DataSet* products =
        analysis.listIn(QStringLiteral("DM_GoodsForm"), QStringLiteral("pmx_Product"));
    // Looked up once, so the loop reads by column number.
    const int id = products->indexOf(u"Product_ID");
    const int type = products->indexOf(u"Product_Type_Name");
    QList<AnalyseRules::ProductRow> rows;
    for (int row = 0; row < products->recordCount(); ++row)
        rows.append({products->textAt(row, id), products->textAt(row, type)});
    return rows;
}

DataSet* SalesAnalyseData::loadOrderLines(TDM_AnalyseForm& analysis, const QString& orderId)
{
    DataSet* lines = analysis.result(QStringLiteral("qel_QuerySale_OrderDetail"));
    analysis.runAnalysis(*lines, QStringLiteral("qel_QuerySale_OrderDetail"),
                         QStringLiteral("Sale_Order_ID"), {orderId});
    return lines;
}
