/*
 * Compares two QVariants for the SOAP tests, kind first and value second.
 */
#pragma once

#include "LQValue.h"

#include <QVariant>

#include <cmath>

// Same kind and same value, recursively through arrays (NaN equals NaN).
inline bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    // Needed because QVariant's == converts between number types: int 1 equals qlonglong 1.
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType().id() == QMetaType::QVariantList) {
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i) {
            if (!SameValue(la.at(i), lb.at(i)))
                return false;
        }
        return true;
    }
    // NaN is unequal to itself under ==.
    if (a.metaType().id() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    // == on QDateTime compares moments, so UTC and local time could pass as equal.
    if (a.metaType().id() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime() &&
               a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    return a == b;
}
