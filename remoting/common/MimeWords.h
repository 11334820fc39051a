#pragma once

#include <QByteArray>
#include <QString>

namespace kestrel {

// Decodes the encoded word between the first "=?" and the last "?=" of text ("B": base64,
// "Q": quoted-printable with "_" for a blank; the letter in either case): the result is the
// text before the word, the decoded word, and at most 999 characters of the text after it,
// cut at its first NUL. A result holding "***SPAM***" keeps only what follows its first
// "-". Text without a well-formed word comes back unchanged. The decoded bytes are read in
// the word's character set; an unknown set is read as UTF-8 when valid, else as GB 18030.
QString DecodeMimeWord(const QString& text);

// A header holding encoded words: split at blanks, every piece through DecodeMimeWord.
// Blanks between two encoded words vanish (so a text split across words joins up again);
// other blanks stay. A header without an encoded word comes back unchanged.
QString DecodeMimeHeader(const QString& header);

// The bytes of a mail text in the named character set, as text (the same fallback as
// DecodeMimeWord).
QString DecodeCharset(const QByteArray& bytes, const QString& charset);

} // namespace kestrel
