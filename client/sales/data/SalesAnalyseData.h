#pragma once

#include "AnalyseRules.h"

class TDM_AnalyseForm;

namespace kestrel {
class DataSet;
}

// What the sales analysis reads beside the shared analysis module: the goods module's
// product types and products, and the lines of one order.
namespace SalesAnalyseData {

// pmx_Product_Type of the goods module, opened when closed.
kestrel::DataSet* productTypes(TDM_AnalyseForm& analysis);
// pmx_Product of the goods module, opened when closed, as the type condition reads it.
QList<AnalyseRules::ProductRow> productRows(TDM_AnalyseForm& analysis);
// qel_QuerySale_OrderDetail with the lines of one order.
kestrel::DataSet* loadOrderLines(TDM_AnalyseForm& analysis, const QString& orderId);

} // namespace SalesAnalyseData
