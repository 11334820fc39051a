#pragma once

#include <QString>

// A stored HTML body split into the part before its body (with the charset line), the
// body itself and the part after it, the way pages and quote templates are put together.
// Tags are found ignoring letter case. Each piece comes without the charset declarations
// the body brought along (meta tags, an XML declaration): the charset line is the only one.
namespace MailHtml {

// The charset line every written page carries; stored bodies are UTF-8.
QString charsetMeta();

// Through the ">" that closes "<BODY" (else "<html"), the charset line in front of that
// tag; the charset line alone when there is neither tag.
QString head(const QString& html);
// From "</BODY>" (else "</html>") to the end; empty when there is neither.
QString tail(const QString& html);
// Between the tag that opens and the tag that closes "<BODY" (else "<html"); the whole
// text when neither opens; empty when the closing tag is missing.
QString body(const QString& html);

// A complete page for a stored body: head, body and tail put back together.
QString page(const QString& html);

} // namespace MailHtml
