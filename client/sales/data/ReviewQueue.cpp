/*
 * Finds the lists to be reviewed, opens those the user has the right for and filters them to
 * pending or approved documents. A page number selects the list, its right and its flag
 * throughout. openLists works on the modules' shared data sets, while setPending filters the
 * queue's own view from list; a view has to be active for its filter to be set, so opening comes
 * first.
 */
#include "ReviewQueue.h"

#include "ExpenseSheets.h"
#include "ReviewRules.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

using kestrel::DataSet;

namespace {

// Indexed directly by page, like kFlags below, so both arrays must keep the order of the
// ReviewRules pages from SaleOrders to StockGatherings.
const char* const kLists[] = {"pmx_review_sale", "pmx_review_Sale_Gathering", "pmx_review_Stock",
                              "pmx_review_Stock_Gathering"};
const char* const kFlags[] = {"Sale_Order_Checked", "Sale_Gathering_Checked", "Stock_Order_Checked",
                              "Stock_Gathering_Checked"};

constexpr int kReviewKind = 1;

// Flags may arrive as booleans or as numbers: 1 and -1 both count as set, while 0, null or text
// that is no number counts as not set.
bool isSet(const QVariant& flag)
{
    return flag.typeId() == QMetaType::Bool ? flag.toBool() : flag.toInt() != 0;
}

// Holds the controls disabled for its lifetime; the destructor enables them again on an exception
// too. Not copyable, since a copy would enable them a second time.
class Batch
{
public:
    explicit Batch(DataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
    ~Batch() { m_dataSet.enableControls(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    DataSet& m_dataSet;
};

} // namespace

ReviewQueue::ReviewQueue(TDM_ClientForm& client) : m_client(client) {}

ReviewQueue::~ReviewQueue() = default;

DataSet* ReviewQueue::list(int page) const
{
    DataSet* shared = moduleList(page);
    if (!shared)
        return nullptr;
    // moduleList has already turned down unknown pages, so the index is taken only for a known
    // one. The view is made on first use and then kept for later calls.
    std::unique_ptr<DataSet>& view = m_views[size_t(page)];
    if (!view)
        view.reset(shared->createView());
    return view.get();
}

DataSet* ReviewQueue::moduleList(int page) const
{
    if (page == ReviewRules::Expenses) {
        TDM_UserForm* customers = m_client.module(QStringLiteral("DM_CustManageForm"));
        return customers ? customers->addDataSet(QStringLiteral("pmx_Cust_Expenses")) : nullptr;
    }
    if (page < ReviewRules::SaleOrders || page > ReviewRules::StockGatherings)
        return nullptr;
    TDM_UserForm* office = m_client.module(QStringLiteral("DM_MyOfficeForm"));
    return office ? office->addDataSet(QString::fromLatin1(kLists[page])) : nullptr;
}

// Orders and their payments share one right, so a user may review both or neither. An unknown page
// gives an empty class.
QString ReviewQueue::rightClass(int page)
{
    switch (page) {
    case ReviewRules::SaleOrders:
    case ReviewRules::SaleGatherings:
        return QStringLiteral("rotReviewSale_Order");
    case ReviewRules::StockOrders:
    case ReviewRules::StockGatherings:
        return QStringLiteral("rotReviewStock_Order");
    case ReviewRules::Expenses:
        return QStringLiteral("rotReViewCust_Expenses");
    }
    return {};
}

bool ReviewQueue::mayReview(int page) const
{
    return m_client.UserHasRight(m_client.CurrentUserID, rightClass(page), kReviewKind, 0);
}

void ReviewQueue::openLists()
{
    for (int page = ReviewRules::SaleOrders; page <= ReviewRules::StockGatherings; ++page) {
        DataSet* dataSet = moduleList(page);
        if (!dataSet || !mayReview(page))
            continue;
        // The flags are named before the query runs, and also for a list that is already open.
        dataSet->setFlagField(QString::fromLatin1(kFlags[page]));
        if (page == ReviewRules::SaleOrders || page == ReviewRules::StockOrders)
            dataSet->setFlagField(page == ReviewRules::SaleOrders ? u"Sale_Order_Refered"
                                                                  : u"Stock_Order_Refered");
        // The server puts in the session's group whatever is sent.
        if (!dataSet->isActive())
            m_client.OpenNamedQueryWithParams(*dataSet, dataSet->objectName(),
                                              QStringLiteral("@Right_Module_ID"),
                                              {m_client.RightModuleID()});
    }
    if (!mayReview(ReviewRules::Expenses))
        return;
    ExpenseSheets sheets(m_client);
    if (DataSet* expenses = sheets.sheets()) {
        expenses->setFlagField(u"Cust_Expenses_IsSubmit");
        expenses->setFlagField(u"Cust_Expenses_IsReView");
    }
}

void ReviewQueue::setPending(int page, bool pending)
{
    DataSet* dataSet = list(page);
    // A list not loaded (no right) has no fields to filter on.
    if (!dataSet || !dataSet->isActive())
        return;
    // One repaint for the switch, however many rows it touches.
    // The flags are read as numbers: a list loaded empty may not know them as such, which
    // a filter expression would refuse.
    const bool expenses = page == ReviewRules::Expenses;
    const int flag = dataSet->indexOf(expenses ? QStringLiteral("Cust_Expenses_IsReView")
                                               : QString::fromLatin1(kFlags[page]));
    // Stays at -1 for the order and payment pages; the filter then takes the row as submitted.
    const int submitted = expenses ? dataSet->indexOf(u"Cust_Expenses_IsSubmit") : -1;
    const Batch batch(*dataSet);
    dataSet->setFiltered(false);
    // The filter outlives this call, so the lambda captures the page, the choice and the column
    // indexes by value.
    dataSet->setRecordFilter([page, pending, flag, submitted](const kestrel::RecordRef& row) {
        return ReviewRules::inView(page, pending, isSet(row.value(flag)),
                                   submitted < 0 || isSet(row.value(submitted)));
    });
    dataSet->setFiltered(true);
}

void ReviewQueue::RefreshData()
{
    m_client.RefreshSalesOrdersAndNotify();
    m_client.RefreshStockOrdersAndNotify();
    m_client.RefreshExpensesAndNotify();
}
