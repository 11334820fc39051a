/*
 * Turns the encoded words of mail headers into text. DecodeMimeHeader() splits a header at
 * whitespace and hands each piece to DecodeMimeWord(), which takes the word apart, undoes base64
 * or the Q form to get bytes, and passes those to DecodeCharset(). That function tries the named
 * character set first and then a fixed row of fallbacks, so bytes always end up as some text.
 */
#include "MimeWords.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <iconv.h>

namespace kestrel {

namespace {

constexpr qsizetype kMaxTrailingText = 999;

// Converts to UTF-8 first and then to a QString. An unknown set or input that is invalid or cut
// short gives false and leaves *out alone, which lets DecodeCharset() go on to its next choice.
bool decodeWithIconv(const QByteArray& bytes, const QByteArray& charset, QString* out)
{
    iconv_t cd = iconv_open("UTF-8", charset.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray input = bytes;
    QByteArray output(bytes.size() * 4 + 16, Qt::Uninitialized);
    char* in = input.data();
    size_t inLeft = static_cast<size_t>(input.size());
    char* outPtr = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            // The output buffer is full. iconv() has already moved in and inLeft past what it
            // converted, so the loop resumes there; outPtr is worked out anew because resize() may
            // move the buffer.
            if (errno == E2BIG) {
                const qsizetype used = outPtr - output.data();
                output.resize(output.size() * 2);
                outPtr = output.data() + used;
                outLeft = static_cast<size_t>(output.size() - used);
                continue;
            }
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok)
        return false;
    output.truncate(outPtr - output.data());
    *out = QString::fromUtf8(output);
    return true;
}

QByteArray decodeBase64(const QString& encoded)
{
    return QByteArray::fromBase64(encoded.toLatin1());
}

int hexValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

QByteArray decodeQ(const QString& encoded)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar ch = encoded[i];
        // "=41" gives 4 x 16 + 1 = 65, the letter A. A "=" without two hexadecimal digits behind
        // it is kept as an ordinary character.
        if (ch == QLatin1Char('=') && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 &&
            hexValue(encoded[i + 2]) >= 0) {
            bytes.append(
                static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2])));
            i += 2;
        } else if (ch == QLatin1Char('_')) {
            bytes.append(' ');
        } else {
            bytes.append(QString(ch).toUtf8());
        }
    }
    return bytes;
}

struct WordSpan
{
    qsizetype open = -1;  // index of "=?"
    qsizetype close = -1; // index of "?="
};

WordSpan findWord(const QString& text)
{
    WordSpan span;
    span.open = text.indexOf(QLatin1String("=?"));
    span.close = text.lastIndexOf(QLatin1String("?="));
    return span;
}

// The two marks may not share their "?": in "=?=" open is 0 and close is 1, which is no word.
bool isEncodedWord(const QString& piece)
{
    const WordSpan span = findWord(piece);
    return span.open >= 0 && span.close > span.open + 1;
}

} // namespace

QString DecodeCharset(const QByteArray& bytes, const QString& charset)
{
    QString name = charset.trimmed();
    // "UTF-8*en" is looked up as "UTF-8".
    const qsizetype star = name.indexOf(QLatin1Char('*')); // RFC 2231 language suffix
    if (star >= 0)
        name.truncate(star);
    QString text;
    if (!name.isEmpty() && decodeWithIconv(bytes, name.toLatin1(), &text))
        return text;
    // Stateless makes an incomplete character at the end count as an error too. hasError() is
    // meaningful only after the assignment, which is what runs the conversion.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    if (decodeWithIconv(bytes, "GB18030", &text))
        return text;
    // Latin-1 has a character for each byte value, so this last step cannot fail.
    return QString::fromLatin1(bytes);
}

QString DecodeMimeWord(const QString& text)
{
    const WordSpan span = findWord(text);
    if (span.open < 0 || span.close <= 0 || span.close <= span.open + 1)
        return text;

    // "=?UTF-8?B?5Lit?=" has open 0 and close 14, so inner is the 12 characters "UTF-8?B?5Lit";
    // charset becomes "UTF-8", rest "B?5Lit" and encoded "5Lit".
    const QString inner = text.mid(span.open + 2, span.close - span.open - 2);
    const qsizetype charsetEnd = inner.indexOf(QLatin1Char('?'));
    if (charsetEnd < 0)
        return text;
    const QString charset = inner.left(charsetEnd);
    const QString rest = inner.mid(charsetEnd + 1);
    if (rest.size() < 2 || rest[1] != QLatin1Char('?'))
        return text;
    const QChar encoding = rest[0].toUpper();
    const QString encoded = rest.mid(2);

    QString decoded;
    if (encoding == QLatin1Char('B'))
        decoded = DecodeCharset(decodeBase64(encoded), charset);
    else if (encoding == QLatin1Char('Q'))
        decoded = DecodeCharset(decodeQ(encoded), charset);

    QString after = text.mid(span.close + 2);
    const qsizetype nul = after.indexOf(QChar(0));
    if (nul >= 0)
        after.truncate(nul);
    after.truncate(kMaxTrailingText);

    QString result = text.left(span.open) + decoded + after;
    // Tested on the joined result, so the mark is found whether it stood inside the word or around
    // it.
    if (result.contains(QLatin1String("***SPAM***"))) {
        const qsizetype dash = result.indexOf(QLatin1Char('-'));
        if (dash >= 0)
            result = result.mid(dash + 1);
    }
    return result;
}

QString DecodeMimeHeader(const QString& header)
{
    if (!isEncodedWord(header))
        return header;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // DecodeMimeWord() reaches from the first "=?" to the last "?=", so several words must be
    // separated before they get there.
    const QStringList pieces = header.split(blanks, Qt::SkipEmptyParts);
    QString result;
    bool previousEncoded = false;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const bool encoded = isEncodedWord(pieces[i]);
        // A run of whitespace comes back as one blank, and as none between two encoded words.
        if (i > 0 && !(encoded && previousEncoded))
            result += QLatin1Char(' ');
        result += DecodeMimeWord(pieces[i]);
        previousEncoded = encoded;
    }
    return result;
}

} // namespace kestrel
