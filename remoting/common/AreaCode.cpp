/*
 * Works the area code out from the length and leading digits alone.
 */
#include "AreaCode.h"

namespace kestrel {

QString GetAreaCode(const QString& number)
{
    if (number.size() <= 7 || !number.startsWith(QLatin1Char('0')))
        return {};
    // Must precede the prefix tests below: 013812345678 gives nothing, 01012345678 gives "010".
    if (number.startsWith(QLatin1String("01")) && !number.startsWith(QLatin1String("010")))
        return {};
    if (number.startsWith(QLatin1String("010")) || number.startsWith(QLatin1String("02")))
        return number.left(3);
    return number.left(4);
}

} // namespace kestrel
