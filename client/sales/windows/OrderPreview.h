#pragma once

#include "OrderReport.h"
#include "T_Root.h"

class QTextBrowser;

// The print preview of a sales order: the pages as laid out, printing, and the exports
// (PDF, text, CSV, HTML, bitmap, JPEG, Excel).
class TOrderPreviewForm : public TT_RootForm
{
    Q_OBJECT

public:
    explicit TOrderPreviewForm(OrderReport report, QWidget* parent = nullptr);

    const OrderReport& report() const { return m_report; }
    QTextBrowser* page() const { return m_page; }
    // The file dialog's choice written in the kind its ending names; false when cancelled
    // or failed (the failure shown).
    bool exportReport(const QString& filter);
    void printReport();

private:
    OrderReport m_report;
    QTextBrowser* m_page = nullptr;
};
