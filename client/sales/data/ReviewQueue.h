#pragma once

#include <QString>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The review queue's lists: the four order and payment lists of the office module
// ("DM_MyOfficeForm") and the expense sheets of the customer module, found by name so that
// this area links neither. The lists stay open when the queue closes; the queue filters
// them in place.
class ReviewQueue
{
public:
    explicit ReviewQueue(TDM_ClientForm& client);

    TDM_ClientForm& client() const { return m_client; }
    // The list of a page (ReviewRules::Page); null while its module is missing.
    kestrel::DataSet* list(int page) const;
    // The review right of the page's kind.
    static QString rightClass(int page);
    bool mayReview(int page) const;
    // Opens, when closed, every list whose review right the user holds: the order and
    // payment lists for the user's rights group, the sheets for the users he may see.
    void openLists();
    // The page's filter: its pending or its approved documents.
    void setPending(int page, bool pending);
    // Takes the queue's filter off the expense sheets, which the expense window shows too.
    void releaseSheets();
    // Reloads the open lists and tells the other clients.
    void RefreshData();

private:
    TDM_ClientForm& m_client;
};
