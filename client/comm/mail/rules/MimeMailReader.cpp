/*
 * Parses a received message with GMime into header texts, an HTML body and a list of parts. read
 * has letterOf pick the letter and note its duplicates, then walkObject gathers the remaining
 * leaves into a Walk, then resolvePictures puts file names in place of the letter's picture
 * references. That order is needed: the walk leaves out what letterOf found, and resolving needs
 * the complete part list. The object pointers in a Walk are borrowed from the parsed message,
 * which read releases last.
 */
#include "MimeMailReader.h"

#include "MailRules.h"

#include <MimeWords.h>

#include <QDateTime>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <functional>
#include <mutex>

namespace MimeMailReader {

namespace {

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Header text sent as raw 8-bit bytes: Chinese mail programs send GBK there as often as
// UTF-8, so both are tried before the Western reading.
GMimeParserOptions* parserOptions()
{
    static GMimeParserOptions* options = [] {
        GMimeParserOptions* o = g_mime_parser_options_new();
        // The order counts: iso-8859-1 has a reading for any byte, so a charset listed after it
        // would not get its turn.
        const char* charsets[] = {"utf-8", "gb18030", "iso-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, charsets);
        return o;
    }();
    return options;
}

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString addressText(InternetAddress* address)
{
    const QString name = fromUtf8(internet_address_get_name(address)).trimmed();
    QString mail;
    if (INTERNET_ADDRESS_IS_MAILBOX(address))
        mail = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
    if (mail.isEmpty())
        return name;
    return name.isEmpty() ? mail : name + QLatin1String(" <") + mail + QLatin1Char('>');
}

// A group's members take its place and its name is dropped. Empty entries are left out, so no
// stray comma appears.
QString addressListText(InternetAddressList* list)
{
    QStringList entries;
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            InternetAddressList* members =
                internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
            const QString inner = addressListText(members);
            if (!inner.isEmpty())
                entries.append(inner);
            continue;
        }
        const QString text = addressText(address);
        if (!text.isEmpty())
            entries.append(text);
    }
    return entries.join(QLatin1String(", "));
}

QString dateText(GMimeMessage* message)
{
    GDateTime* date = g_mime_message_get_date(message);
    if (!date)
        return MailRules::unknownDate();
    // Read in this machine's time zone: a mail sent at 23:30 UTC on the 1st is dated the 2nd at
    // UTC+8.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd")) : MailRules::unknownDate();
}

// Runs write against a memory stream and returns what it wrote.
QByteArray streamBytes(const std::function<void(GMimeStream*)>& write)
{
    GByteArray* buffer = g_byte_array_new();
    GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(buffer);
    // The stream must not own the buffer, which is still read after the stream is released.
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream), FALSE);
    write(stream);
    g_object_unref(stream);
    QByteArray bytes(reinterpret_cast<const char*>(buffer->data), qsizetype(buffer->len));
    g_byte_array_free(buffer, TRUE);
    return bytes;
}

// Writing the wrapper out undoes the transfer encoding, so base64 content comes back as the file's
// bytes. A part without content gives an empty array.
QByteArray decodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return QByteArray();
    return streamBytes(
        [content](GMimeStream* s) { g_mime_data_wrapper_write_to_stream(content, s); });
}

bool hasType(GMimeObject* object, const char* type, const char* subtype)
{
    GMimeContentType* contentType = g_mime_object_get_content_type(object);
    return contentType && g_mime_content_type_is_type(contentType, type, subtype);
}

bool isHtml(GMimeObject* object)
{
    return hasType(object, "text", "html");
}

// A text part that may be the letter itself: plain or HTML, not sent as a file.
bool isLetterText(GMimeObject* object)
{
    if (!GMIME_IS_TEXT_PART(object) || !(isHtml(object) || hasType(object, "text", "plain")))
        return false;
    // A file name alone also makes the part a file, even when its disposition does not say
    // attachment.
    GMimePart* part = GMIME_PART(object);
    return !g_mime_part_is_attachment(part) && !g_mime_part_get_filename(part);
}

// Undoes the transfer encoding, then the charset. Plain text is turned into HTML here, so the
// caller gets HTML for either kind.
QString textOf(GMimeObject* object)
{
    const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
    const QString text =
        kestrel::DecodeCharset(decodedContent(GMIME_PART(object)), QString::fromLatin1(charset));
    return isHtml(object) ? text : MailRules::plainTextAsHtml(text);
}

// The letter: the first text part of the top level, or of the first container that holds
// one. Of alternatives the HTML one (else the last, the sender's richest); of related parts
// the root. The other text parts of the alternatives that held the letter are the same
// letter once more: they go to skip.
GMimeObject* letterOf(GMimeObject* object, QSet<GMimeObject*>* skip)
{
    if (isLetterText(object))
        return object;
    // An attached message is no multipart, so its text is not taken for the outer letter.
    if (!GMIME_IS_MULTIPART(object))
        return nullptr;
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    if (hasType(object, "multipart", "related")) {
        const char* start = g_mime_object_get_content_type_parameter(object, "start");
        for (int i = 0; start && i < count; ++i) {
            GMimeObject* part = g_mime_multipart_get_part(multipart, i);
            const QString id = fromUtf8(g_mime_object_get_content_id(part));
            // The start parameter usually has angle brackets that GMime's id lacks, hence contains
            // instead of equality. An empty id must be ruled out first, since any text contains
            // it. If no part matches, the first one is the root.
            if (!id.isEmpty() && QString::fromUtf8(start).contains(id))
                return letterOf(part, skip);
        }
        return count > 0 ? letterOf(g_mime_multipart_get_part(multipart, 0), skip) : nullptr;
    }
    if (hasType(object, "multipart", "alternative")) {
        GMimeObject* chosen = nullptr;
        QSet<GMimeObject*> chosenSkip;
        QList<GMimeObject*> texts;
        for (int i = 0; i < count; ++i) {
            GMimeObject* part = g_mime_multipart_get_part(multipart, i);
            if (isLetterText(part))
                texts.append(part);
            // Each candidate collects its own skip set and only the chosen one's is kept;
            // otherwise parts of a rejected branch would vanish from the mail.
            QSet<GMimeObject*> inner;
            GMimeObject* candidate = letterOf(part, &inner);
            // The first candidate is taken; a later one replaces it if it is HTML or if the chosen
            // one is not. Plain then HTML gives the HTML, HTML then plain keeps the HTML, and two
            // plain ones give the second.
            if (candidate && (!chosen || isHtml(candidate) || !isHtml(chosen))) {
                chosen = candidate;
                chosenSkip = inner;
            }
        }
        if (!chosen)
            return nullptr;
        skip->unite(chosenSkip);
        // Only text parts directly in this container are skipped; a picture or another file among
        // the alternatives still becomes a part.
        for (GMimeObject* text : std::as_const(texts)) {
            if (text != chosen)
                skip->insert(text);
        }
        return chosen;
    }
    // Other containers are searched in order and depth first, so a text inside an earlier
    // container wins over one that follows it. Later texts are not skipped and become parts.
    for (int i = 0; i < count; ++i) {
        if (GMimeObject* letter = letterOf(g_mime_multipart_get_part(multipart, i), skip))
            return letter;
    }
    return nullptr;
}

// The file name of a part that came without one, with the extension of its type where it
// has a usual one, so that the file opens.
QString defaultNameOf(GMimeObject* object, const QString& stem)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    char* typeText = type ? g_mime_content_type_get_mime_type(type) : nullptr;
    const QString mime = fromUtf8(typeText);
    // GMime allocates the type text for the caller, so it is freed once copied.
    g_free(typeText);
    QString suffix;
    if (mime.compare(QLatin1String("message/rfc822"), Qt::CaseInsensitive) == 0)
        suffix = QStringLiteral("eml");
    else if (mime.startsWith(QLatin1String("text/"), Qt::CaseInsensitive) ||
             mime.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
        suffix = QMimeDatabase().mimeTypeForName(mime.toLower()).preferredSuffix();
    // The stem may be a Content-ID or a subject, so it is cut to a bare name first: "Re: a/b"
    // gives "b". The suffix is added unless already there: "img1" as image/png becomes "img1.png",
    // while "img1.png" stays.
    QString name = MailRules::bareFileName(stem);
    if (!suffix.isEmpty() && !name.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        name += QLatin1Char('.') + suffix;
    return name;
}

// The state of one pass over a message. letter and skip are set before the walk starts. parts and
// contentIds must grow together, because resolvePictures uses an index into one for the other.
struct Walk
{
    GMimeObject* letter = nullptr;
    QSet<GMimeObject*> skip;
    QList<ReceivedMail::Part> parts;
    QStringList contentIds; // one per part; empty for a part inside an attached message
};

void walkObject(Walk& walk, GMimeObject* object, bool attachedMessage);

// The name is the part's own file name, else the Content-ID up to its "@", else the default name.
// Inside an attached message the id is left empty, so the outer letter cannot refer to such a part
// by mistake.
void addLeaf(Walk& walk, GMimeObject* object, bool attachedMessage)
{
    GMimePart* part = GMIME_PART(object);
    ReceivedMail::Part item;
    const QString contentId =
        attachedMessage ? QString() : fromUtf8(g_mime_part_get_content_id(part)).trimmed();
    const QString fileName = fromUtf8(g_mime_part_get_filename(part));
    if (!fileName.trimmed().isEmpty())
        item.name = MailRules::bareFileName(fileName);
    else if (!contentId.isEmpty())
        item.name = defaultNameOf(object, contentId.section(QLatin1Char('@'), 0, 0));
    else
        item.name = defaultNameOf(object, MailRules::defaultAttachmentName());
    item.bytes = decodedContent(part);
    walk.parts.append(item);
    walk.contentIds.append(contentId);
}

// A forwarded mail: the whole of it as an .eml file, then its own parts as attachments
// (its letter is in the .eml; its pictures are not the outer letter's).
void addAttachedMessage(Walk& walk, GMimeMessagePart* part)
{
    GMimeMessage* inner = g_mime_message_part_get_message(part);
    GMimeObject* object = GMIME_OBJECT(part);
    ReceivedMail::Part item;
    // The name comes from the disposition, then the content type, then the forwarded mail's
    // subject, then the default.
    const char* fileName = g_mime_object_get_content_disposition_parameter(object, "filename");
    if (!fileName)
        fileName = g_mime_object_get_content_type_parameter(object, "name");
    QString stem = fromUtf8(fileName).trimmed();
    if (stem.isEmpty() && inner)
        stem = fromUtf8(g_mime_message_get_subject(inner)).trimmed();
    if (stem.isEmpty())
        stem = MailRules::defaultAttachmentName();
    item.name = defaultNameOf(object, stem);
    if (inner) {
        static GMimeFormatOptions* dos = [] {
            GMimeFormatOptions* o = g_mime_format_options_new();
            g_mime_format_options_set_newline_format(o, GMIME_NEWLINE_FORMAT_DOS);
            return o;
        }();
        item.bytes = streamBytes([inner](GMimeStream* s) {
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), dos, s);
        });
    }
    walk.parts.append(item);
    // An empty id keeps the two lists in step.
    walk.contentIds.append(QString());
    if (!inner || !g_mime_message_get_mime_part(inner))
        return;
    // The forwarded mail gets a Walk of its own, so its letter is picked by the same rules and
    // left out. Passing true empties the ids of its parts. A mail forwarded inside this one comes
    // back through here, and its parts move up level by level.
    Walk nested;
    GMimeObject* top = g_mime_message_get_mime_part(inner);
    nested.letter = letterOf(top, &nested.skip);
    walkObject(nested, top, true);
    walk.parts += nested.parts;
    walk.contentIds += nested.contentIds;
}

// Containers give no entry of their own, just their leaves. The check for the letter and its
// duplicates comes first, so those do not appear as parts.
void walkObject(Walk& walk, GMimeObject* object, bool attachedMessage)
{
    if (object == walk.letter || walk.skip.contains(object))
        return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            walkObject(walk, g_mime_multipart_get_part(multipart, i), attachedMessage);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        addAttachedMessage(walk, GMIME_MESSAGE_PART(object));
    } else if (GMIME_IS_PART(object)) {
        addLeaf(walk, object, attachedMessage);
    }
}

// Two parts of one mail may carry the same name, or none: a picture is written under its
// name beside the page, so every picture gets a name of its own.
void makePictureNamesUnique(QList<ReceivedMail::Part>& parts)
{
    // Names are compared in lower case, because two that differ in case alone are the same file on
    // Windows.
    QSet<QString> taken;
    for (ReceivedMail::Part& part : parts) {
        if (!part.inlinePicture)
            continue;
        // A second "a.png" becomes "a(2).png", a third "a(3).png". A name without a dot, or with a
        // leading one only, has an empty stem and gets the number at its end: "photo(2)".
        const QString stem = part.name.section(QLatin1Char('.'), 0, -2);
        const QString suffix = part.name.contains(QLatin1Char('.'))
                                   ? QLatin1Char('.') + part.name.section(QLatin1Char('.'), -1)
                                   : QString();
        QString name = part.name;
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = (stem.isEmpty() ? part.name : stem) + QStringLiteral("(%1)").arg(n) +
                   (stem.isEmpty() ? QString() : suffix);
        taken.insert(name.toLower());
        part.name = name;
    }
}

// Every "cid:" reference of the letter to a part is replaced by that part's file name; the
// parts referred to are the inline pictures. A reference is read to its end, so "cid:a1"
// never touches "cid:a10".
QString resolvePictures(const QString& body, Walk& walk)
{
    QHash<QString, int> byId;
    for (qsizetype i = 0; i < walk.contentIds.size(); ++i) {
        const QString& id = walk.contentIds.at(i);
        // When two parts carry the same id, the first one keeps it.
        if (!id.isEmpty() && !byId.contains(id))
            byId.insert(id, int(i));
    }
    static const QRegularExpression reference(QStringLiteral("cid:([^\"'\\s<>()]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Matches are collected first and replaced later, since the names are not final until
    // makePictureNamesUnique has run, and that looks only at parts already marked as pictures.
    QList<std::pair<QRegularExpressionMatch, int>> found;
    QRegularExpressionMatchIterator it = reference.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString id = match.captured(1);
        int index = byId.value(id, -1);
        // Tried as written first, then percent-decoded, so "cid:a%40b" finds the part "a@b". A
        // reference that matches no part stays in the letter unchanged.
        if (index < 0)
            index = byId.value(QUrl::fromPercentEncoding(id.toUtf8()), -1);
        if (index >= 0) {
            walk.parts[index].inlinePicture = true;
            found.append({match, index});
        }
    }
    makePictureNamesUnique(walk.parts);
    QString result = body;
    // Goes from the last match to the first: a name differs in length from its reference, and
    // replacing from the front would shift the positions of those still to come.
    for (auto at = found.crbegin(); at != found.crend(); ++at)
        result.replace(at->first.capturedStart(), at->first.capturedLength(),
                       walk.parts.at(at->second).name);
    return result;
}

QString header(GMimeObject* object, const char* name)
{
    return fromUtf8(g_mime_object_get_header(object, name));
}

} // namespace

// A leading digit from 1 to 5 in X-Priority decides, so "1 (Highest)" gives 1. Otherwise
// Importance does, with high as 2 and low as 4; anything else is 3.
int priorityOf(const QString& xPriority, const QString& importance)
{
    const QString x = xPriority.trimmed();
    if (!x.isEmpty() && x.at(0) >= QLatin1Char('1') && x.at(0) <= QLatin1Char('5'))
        return x.at(0).digitValue();
    const QString i = importance.trimmed();
    if (i.compare(QLatin1String("high"), Qt::CaseInsensitive) == 0)
        return 2;
    if (i.compare(QLatin1String("low"), Qt::CaseInsensitive) == 0)
        return 4;
    return 3;
}

ReceivedMail read(const QByteArray& message)
{
    initialise();
    ReceivedMail mail;
    // Set up front for the early return below; dateText overwrites it once the message is parsed.
    mail.date = MailRules::unknownDate();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.constData(), message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, parserOptions());
    g_object_unref(parser);
    g_object_unref(stream);
    if (!parsed) {
        // When GMime returns no message, the raw bytes are shown as text, without parts, so the
        // mail does not come out blank.
        mail.body = MailRules::plainTextAsHtml(kestrel::DecodeCharset(message, QString()));
        return mail;
    }
    GMimeObject* object = GMIME_OBJECT(parsed);
    mail.subject = fromUtf8(g_mime_message_get_subject(parsed));
    mail.from = addressListText(g_mime_message_get_from(parsed));
    mail.to = addressListText(g_mime_message_get_to(parsed));
    mail.date = dateText(parsed);
    mail.priority = priorityOf(header(object, "X-Priority"), header(object, "Importance"));

    if (GMimeObject* top = g_mime_message_get_mime_part(parsed)) {
        Walk walk;
        walk.letter = letterOf(top, &walk.skip);
        walkObject(walk, top, false);
        // A mail without a letter gets an empty body but keeps its parts.
        mail.body = resolvePictures(walk.letter ? textOf(walk.letter) : QString(), walk);
        // Copied after resolvePictures, which renames the pictures and marks them as inline.
        mail.parts = walk.parts;
    }
    g_object_unref(parsed);
    return mail;
}

} // namespace MimeMailReader
