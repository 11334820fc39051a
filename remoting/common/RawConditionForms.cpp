/*
 * Builds the fixed sub-selects for raw conditions and recognises them again. Composing and
 * checking read the same Form constants, so a change of wording there alters both at once, and a
 * client and server built with different wording would no longer agree. A check first finds the
 * form by its entry, then compares the text around the slot, and last makes sure the slot holds a
 * single literal.
 */
#include "RawConditionForms.h"

#include "QueryValue.h"

#include <QStringList>

namespace kestrel {

namespace {

// One sub-select, split around its only variable part. The three pieces are views, so they must
// refer to text that outlives them, as the string literals below do.
struct Form
{
    QLatin1StringView column; // the entry's column, "in" or "not in" and "#" follow it
    QLatin1StringView head;   // text before the literal
    QLatin1StringView tail;   // text after it
};

const Form kAreas{QLatin1StringView("Cust.Base_Cust_Area_id"),
                  QLatin1StringView("(select Base_Cust_Area_ID from Base_Cust_Area where "
                                    "Base_Cust_Area_Province="),
                  QLatin1StringView(")")};

const Form kShare{QLatin1StringView("Cust.Cust_ID"),
                  QLatin1StringView("(select Cust_Sale_Man_List.Cust_ID from Cust_Sale_Man_List "
                                    "inner join User_Sale_Man on User_Sale_Man.User_Sale_Man_ID="
                                    "Cust_Sale_Man_List.User_Sale_Man_ID where "
                                    "User_Sale_Man.User_Sale_Man_Name="),
                  QLatin1StringView(")")};

// formOf() searches this list, so a form that is missing here can be composed but is never
// recognised.
const Form* const kConditionForms[] = {&kAreas, &kShare};

QString fill(const Form& form, const QString& text)
{
    return form.head + QueryValue::sqlLiteral(text) + form.tail;
}

QString entryOf(const Form& form, bool notIn)
{
    return form.column + (notIn ? QLatin1StringView(" not in#") : QLatin1StringView(" in#"));
}

// The entry with its blanks folded to one and its letters in lower case.
QString normalised(const QString& entry)
{
    // Turns "  Cust.Cust_ID   NOT IN# " into "cust.cust_id not in#". A blank before the "#" is
    // kept, so "in #" does not match.
    return entry.simplified().toLower();
}

// True when text is exactly one single-quoted literal with its inner quotes doubled.
bool isOneLiteral(QStringView text)
{
    // The length test matters for a lone quote, which would otherwise count as both the opening
    // and the closing one.
    if (text.size() < 2 || text.front() != u'\'' || text.back() != u'\'')
        return false;
    const QStringView inside = text.mid(1, text.size() - 2);
    for (qsizetype i = 0; i < inside.size(); ++i) {
        if (inside[i] != u'\'')
            continue;
        // A quote inside must be followed by its twin: 'a''b' passes, while 'a'b' fails because
        // its inner quote would end the literal early.
        if (i + 1 >= inside.size() || inside[i + 1] != u'\'')
            return false;
        // Skips the twin, so that a third quote in a row has to start a pair of its own.
        ++i;
    }
    return true;
}

} // namespace

QString RawConditionForms::areasOfProvince(const QString& province)
{
    return fill(kAreas, province);
}

QString RawConditionForms::customersSharedWith(const QString& userName)
{
    return fill(kShare, userName);
}

QString RawConditionForms::areaEntry(bool notIn)
{
    return entryOf(kAreas, notIn);
}

QString RawConditionForms::shareEntry(bool notIn)
{
    return entryOf(kShare, notIn);
}

namespace {
const Form* formOf(const QString& entry)
{
    if (!entry.trimmed().endsWith(QLatin1Char('#')))
        return nullptr; // most entries: no need to fold them
    const QString given = normalised(entry);
    for (const Form* form : kConditionForms) {
        if (given == normalised(entryOf(*form, false)) || given == normalised(entryOf(*form, true)))
            return form;
    }
    return nullptr;
}
} // namespace

bool RawConditionForms::isFormEntry(const QString& entry)
{
    return formOf(entry) != nullptr;
}

bool RawConditionForms::isComposed(const QString& entry, const QString& value)
{
    if (const Form* form = formOf(entry)) {
        // Unlike the entry, the value is compared exactly, blanks and letter case included. The
        // size test keeps the length of the middle part below from going negative.
        if (value.size() < form->head.size() + form->tail.size() || !value.startsWith(form->head) ||
            !value.endsWith(form->tail))
            return false;
        return isOneLiteral(QStringView(value).mid(
            form->head.size(), value.size() - form->head.size() - form->tail.size()));
    }
    return false;
}

} // namespace kestrel
