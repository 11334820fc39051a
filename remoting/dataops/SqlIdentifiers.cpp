/*
 * Small text checks and splits for identifiers, leaving the rules themselves to QueryValue and
 * SecretColumns.
 */
#include "SqlIdentifiers.h"

#include <QueryValue.h>
#include <SecretColumns.h>

namespace kestrel {

bool SqlIdentifiers::isPlain(QStringView text)
{
    return QueryValue::isPlainIdentifier(text.toString());
}

bool SqlIdentifiers::isQualified(QStringView text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return isPlain(text);
    // Splits at the first dot, so "a.b.c" fails: its second half "b.c" is not plain.
    return isPlain(text.left(dot)) && isPlain(text.mid(dot + 1));
}

QString SqlIdentifiers::columnPart(const QString& qualified)
{
    const qsizetype dot = qualified.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? qualified : qualified.mid(dot + 1);
}

QStringList SqlIdentifiers::splitList(const QString& commaList)
{
    QStringList out;
    // Splitting an empty text would give one empty entry; "a,,b" gives three.
    if (commaList.trimmed().isEmpty())
        return out;
    for (const QString& part : commaList.split(QLatin1Char(',')))
        out.append(part.trimmed());
    return out;
}

bool SqlIdentifiers::isSecretColumn(QStringView column)
{
    return SecretColumns::contains(column);
}

} // namespace kestrel
