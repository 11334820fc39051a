/*
 * Splits separated text into lists and joins lists back through Qt's own split and join; the
 * functions differ in how they treat empty pieces.
 */
#include "TextLists.h"

namespace kestrel {

QStringList SplitToNewList(const QString& text, QChar separator)
{
    // split() would return one empty item for an empty text.
    if (text.isEmpty())
        return {};
    return text.split(separator, Qt::KeepEmptyParts);
}

void SplitString(QChar separator, const QString& text, QStringList& list)
{
    list = text.split(separator, Qt::KeepEmptyParts);
    // Only one empty piece goes: "a,," becomes "a" and "", and an empty text becomes an empty
    // list.
    if (!list.isEmpty() && list.constLast().isEmpty())
        list.removeLast();
}

QStringList SplitString(QChar separator, const QString& text)
{
    QStringList list;
    SplitString(separator, text, list);
    return list;
}

QString JoinList(const QString& separator, const QStringList& list)
{
    return list.join(separator);
}

QString JoinNonEmptyLines(const QStringList& list)
{
    QStringList kept;
    for (const QString& item : list) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept.join(QLatin1Char(','));
}

} // namespace kestrel
