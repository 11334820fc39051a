#pragma once

#include <QString>

#include <array>
#include <memory>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// The review queue's lists: the four order and payment lists of the office module
// ("DM_MyOfficeForm") and the expense sheets of the customer module, found by name so that
// this area links neither. The lists stay open when the queue closes; the queue filters
// views of its own of them, which other windows' filters never touch.
class ReviewQueue
{
public:
    explicit ReviewQueue(TDM_ClientForm& client);
    ~ReviewQueue();

    TDM_ClientForm& client() const { return m_client; }
    // The queue's view of a page's list (ReviewRules::Page); null while its module is missing.
    kestrel::DataSet* list(int page) const;
    // The review right of the page's kind.
    static QString rightClass(int page);
    bool mayReview(int page) const;
    // Opens, when closed, every list whose review right the user holds: the order and
    // payment lists for the user's rights group, the sheets for the users he may see.
    void openLists();
    // The page's filter: its pending or its approved documents.
    void setPending(int page, bool pending);
    // Reloads the open lists and tells the other clients.
    void RefreshData();

private:
    kestrel::DataSet* moduleList(int page) const;

    TDM_ClientForm& m_client;
    mutable std::array<std::unique_ptr<kestrel::DataSet>, 5> m_views;
};
