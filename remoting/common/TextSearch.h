#pragma once

#include <QString>

namespace kestrel {

// 1-based position of the first occurrence of pattern in text at or after the 1-based
// position start, comparing with an upper-case fold of ASCII a-z and of the Latin letters
// of Windows-1252 (other characters compare exactly). 0 when pattern or text is empty, start
// lies past the text, or there is no match; a start below 1 searches from the beginning.
qsizetype PosTextFrom(const QString& pattern, const QString& text, qsizetype start);

// The fold PosTextFrom compares with.
QChar FoldLatinUpper(QChar ch);

// The longest part of text (measured in GBK bytes, see GbkText) that also occurs in other,
// the leftmost one among equally long parts; empty when none of at least minimumBytes
// exists. Parts never split a character.
QString LongestCommonPart(const QString& text, const QString& other, qsizetype minimumBytes);

} // namespace kestrel
