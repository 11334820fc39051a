#include "TextSearch.h"

#include "GbkText.h"

#include <QList>

namespace kestrel {

QChar FoldLatinUpper(QChar ch)
{
    const char16_t code = ch.unicode();
    if (code >= u'a' && code <= u'z')
        return QChar(code - 32);
    // Latin-1 letters à..þ (but not the division sign) and ÿ, plus the letters that
    // Windows-1252 places in 0x80..0x9F.
    if (code >= 0xE0 && code <= 0xFE && code != 0xF7)
        return QChar(code - 32);
    switch (code) {
    case 0xFF:
        return QChar(0x178); // ÿ -> Ÿ
    case 0x161:
        return QChar(0x160); // š -> Š
    case 0x153:
        return QChar(0x152); // œ -> Œ
    case 0x17E:
        return QChar(0x17D); // ž -> Ž
    default:
        return ch;
    }
}

qsizetype PosTextFrom(const QString& pattern, const QString& text, qsizetype start)
{
    if (pattern.isEmpty() || text.isEmpty())
        return 0;
    const qsizetype from = start < 1 ? 0 : start - 1;
    for (qsizetype i = from; i + pattern.size() <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < pattern.size() && FoldLatinUpper(text[i + k]) == FoldLatinUpper(pattern[k]))
            ++k;
        if (k == pattern.size())
            return i + 1;
    }
    return 0;
}

QString LongestCommonPart(const QString& text, const QString& other, qsizetype minimumBytes)
{
    if (text.isEmpty() || other.isEmpty() || GbkText::byteLength(text) < minimumBytes)
        return {};

    // Longest common substring over code points, each weighted by its GBK width. The longest
    // weight wins; among equally long parts the one that starts first in text. This is the
    // part that trying every length from the longest down and every start from the left
    // would find first, in time proportional to the product of the lengths.
    const QList<uint> a = text.toUcs4();
    const QList<uint> b = other.toUcs4();
    auto width = [](uint cp) -> qsizetype { return cp < 0x80 ? 1 : (cp > 0xFFFF ? 4 : 2); };

    QList<qsizetype> previous(b.size() + 1, 0);
    QList<qsizetype> current(b.size() + 1, 0);
    QList<qsizetype> previousChars(b.size() + 1, 0);
    QList<qsizetype> currentChars(b.size() + 1, 0);
    qsizetype bestWeight = 0;
    qsizetype bestStart = -1;
    qsizetype bestChars = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        for (qsizetype j = 0; j < b.size(); ++j) {
            if (a[i] != b[j]) {
                current[j + 1] = 0;
                currentChars[j + 1] = 0;
                continue;
            }
            current[j + 1] = previous[j] + width(a[i]);
            currentChars[j + 1] = previousChars[j] + 1;
            const qsizetype start = i - currentChars[j + 1] + 1;
            if (current[j + 1] > bestWeight ||
                (current[j + 1] == bestWeight && start < bestStart)) {
                bestWeight = current[j + 1];
                bestStart = start;
                bestChars = currentChars[j + 1];
            }
        }
        std::swap(previous, current);
        std::swap(previousChars, currentChars);
    }
    if (bestStart < 0 || bestWeight < qMax<qsizetype>(minimumBytes, 1))
        return {};
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(a.constData()) + bestStart,
                             bestChars);
}

} // namespace kestrel
