#include "GbkText.h"

namespace kestrel {

qsizetype GbkText::byteLength(QStringView text)
{
    qsizetype bytes = 0;
    for (QChar unit : text)
        bytes += unitWidth(unit);
    return bytes;
}

bool GbkText::isBoundary(QStringView text, qsizetype index)
{
    if (index <= 0 || index >= text.size())
        return true;
    return !(text[index - 1].isHighSurrogate() && text[index].isLowSurrogate());
}

QString GbkText::left(QStringView text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype next = i + 1;
        if (text[i].isHighSurrogate() && next < text.size() && text[next].isLowSurrogate())
            ++next;
        qsizetype width = 0;
        for (qsizetype k = i; k < next; ++k)
            width += unitWidth(text[k]);
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        end = next;
        i = next;
    }
    return text.left(end).toString();
}

qsizetype GbkText::advance(QStringView text, qsizetype from, qsizetype bytes)
{
    if (from < 0 || from > text.size() || bytes < 0)
        return -1;
    qsizetype i = from;
    qsizetype counted = 0;
    while (counted < bytes) {
        if (i >= text.size())
            return -1;
        counted += unitWidth(text[i]);
        ++i;
    }
    if (counted != bytes || !isBoundary(text, i))
        return -1;
    return i;
}

} // namespace kestrel
