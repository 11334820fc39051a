#include "SqlIdentifiers.h"

namespace kestrel {

namespace {
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

bool SqlIdentifiers::isPlain(QStringView text)
{
    if (text.isEmpty() || isAsciiDigit(text.front()))
        return false;
    for (QChar c : text) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

bool SqlIdentifiers::isQualified(QStringView text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return isPlain(text);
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
    if (commaList.trimmed().isEmpty())
        return out;
    for (const QString& part : commaList.split(QLatin1Char(',')))
        out.append(part.trimmed());
    return out;
}

bool SqlIdentifiers::isSecretColumn(QStringView column)
{
    return column.compare(QLatin1String("Right_UserRight_PassWord"), Qt::CaseInsensitive) == 0;
}

} // namespace kestrel
