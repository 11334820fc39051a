#pragma once

#include <QString>
#include <QVariant>

// A flag column as the office tables store it: a small integer, or "1"/"true" where a
// database hands back text.
inline bool officeFlagOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString() == QLatin1String("1") ||
               value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return value.toInt() != 0;
}
