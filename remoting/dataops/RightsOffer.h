#pragma once

#include "WriteRules.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrel {

// The check boxes the rights window offers, page by page: each names a right class and an
// action word ("rotCustomers__Insert"), whose bit of the group's mask it sets. The write
// rules may ask only for rights that some box grants, so both the window and the check of
// the rule sources read this one list.
class RightsOffer
{
public:
    enum class Visibility
    {
        Shown,
        Hidden,        // kept on the window, set only through its list's "全部" box
        TelephonyOnly, // while telephony is on
        FinanceOnly,   // while a finance link is configured
    };

    struct Box
    {
        QString name;
        Visibility visibility = Visibility::Shown;
    };

    // One list of boxes with its own "全部" box: a page, or a panel of a page.
    struct List
    {
        QString page;
        QString panel; // empty when the list fills the page
        QList<Box> boxes;
    };

    static constexpr const char* Separator = "__";

    // The window's lists, in page order.
    static const QList<List>& lists();
    // Whether some box grants that right (class compared ignoring case).
    static bool offers(const RightNeed& need);
    // The right a box name grants; false when the name is no "<class>__<word>" with a known
    // action word.
    static bool rightOf(const QString& boxName, RightNeed* need);
};

} // namespace kestrel
