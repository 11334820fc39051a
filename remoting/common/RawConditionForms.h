#pragma once

#include <QString>

namespace kestrel {

// The sub-selects that windows put into a raw ("#") condition and that the server lets
// through. A raw value goes into the statement text unchanged, so each form is a fixed
// text with exactly one slot, a quoted literal (inner quotes doubled) of the text the
// user chose; the client composes the value here and the server checks it here, so both
// ends agree character for character.
//
// Each form belongs to the condition entries it was made for (an "in#" or "not in#" on one
// column); the same value under any other entry is not one of the program's forms.
class RawConditionForms
{
public:
    // Areas of a province: for "Cust.Base_Cust_Area_id in#" and "... not in#".
    static QString areasOfProvince(const QString& province);
    // Customers shared with a user (by user name): for "Cust.Cust_ID in#" and "... not in#".
    static QString customersSharedWith(const QString& userName);

    // The condition entries of those forms, with the "#" mark; notIn gives "not in#".
    static QString areaEntry(bool notIn);
    static QString shareEntry(bool notIn);

    // True when entry is one of the entries above (blanks and letter case not significant).
    static bool isFormEntry(const QString& entry);
    // True when value is the form that belongs to entry (a raw entry, "#" included; blanks
    // and letter case of the entry are not significant) filled with one quoted literal.
    static bool isComposed(const QString& entry, const QString& value);
};

} // namespace kestrel
