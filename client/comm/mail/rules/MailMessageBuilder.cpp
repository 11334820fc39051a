/*
 * Turns a composed letter into the bytes of a MIME message through GMime, and reduces address
 * lists to bare addresses. build makes what is the same for all recipients; addressed then puts a
 * Message-ID and a To line in front, so one built message serves several sends. The Subject line
 * is written by hand and joined to GMime's output, which works because each header piece ends in
 * CR LF. The public functions that use GMime call initialise first; foldedSubject gets by with Qt
 * alone.
 */
#include "MailMessageBuilder.h"

#include "MailComposeRules.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <memory>
#include <mutex>

namespace MailMessageBuilder {

namespace {

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Drops the one reference a Ref holds. GMime's containers take references of their own when
// something is added, so a local Ref may end right after the add.
struct ObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Ref = std::unique_ptr<T, ObjectUnref>;

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// Blank text and text GMime cannot parse add nothing. The entries get their own references in
// target, so the parsed list can go at once.
void appendAddresses(InternetAddressList* target, const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    Ref<InternetAddressList> parsed(internet_address_list_parse(nullptr, utf8(text).constData()));
    if (parsed)
        internet_address_list_append(target, parsed.get());
}

void collectMailboxes(InternetAddressList* list, QStringList& out)
{
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            collectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)),
                             out);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            if (addr && *addr)
                out.append(QString::fromUtf8(addr));
        }
    }
}

// The bytes go in raw, which the default encoding says; a transfer encoding set on the part is
// applied when the message is written. The memory stream copies them, so the caller's array need
// not outlive the call.
void setContent(GMimePart* part, const QByteArray& bytes)
{
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(
        reinterpret_cast<const char*>(bytes.constData()), size_t(bytes.size())));
    Ref<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
}

Ref<GMimeTextPart> textPart(const char* subtype, const QString& text)
{
    Ref<GMimeTextPart> part(g_mime_text_part_new_with_subtype(subtype));
    setContent(GMIME_PART(part.get()), utf8(text));
    // Has to match the bytes put in above, which utf8 made.
    g_mime_text_part_set_charset(part.get(), "utf-8");
    g_mime_part_set_content_encoding(GMIME_PART(part.get()),
                                     GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return part;
}

bool readFile(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    // readAll returns whatever it got before an error, so the error state is what tells a
    // half-read file from a complete one.
    return file.error() == QFileDevice::NoError;
}

// The type comes from the name and the content together; "image/png" is split into "image" and
// "png" for GMime.
Ref<GMimePart> filePart(const QByteArray& bytes, const QString& name)
{
    const QStringList type =
        QMimeDatabase().mimeTypeForFileNameAndData(name, bytes).name().split(QLatin1Char('/'));
    Ref<GMimePart> part(g_mime_part_new_with_type(utf8(type.value(0)).constData(),
                                                  utf8(type.value(1)).constData()));
    setContent(part.get(), bytes);
    g_mime_part_set_filename(part.get(), utf8(name).constData());
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    return part;
}

// Made on first use, then shared by every later write and not freed.
GMimeFormatOptions* dosFormat()
{
    static GMimeFormatOptions* options = [] {
        GMimeFormatOptions* o = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(o, GMIME_NEWLINE_FORMAT_DOS);
        return o;
    }();
    return options;
}

// GMime hands out the message's own address lists, so appending to them sets the headers. To is
// left out because addressed writes it, and an empty priority text gives no X-Priority header.
void setHeaders(GMimeMessage* message, const OutgoingMail& mail, bool withCopies)
{
    appendAddresses(g_mime_message_get_from(message), mail.from);
    appendAddresses(g_mime_message_get_reply_to(message), mail.replyTo);
    if (withCopies)
        appendAddresses(g_mime_message_get_cc(message), mail.cc);
    const QString priority = MailComposeRules::xPriority(mail.priority);
    if (!priority.isEmpty())
        g_mime_object_set_header(GMIME_OBJECT(message), "X-Priority", utf8(priority).constData(),
                                 nullptr);
    // Local time, so that the Date header carries this machine's UTC offset.
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message, now);
    g_date_time_unref(now);
}

// One encoded word: "=?UTF-8?B?" + base64 + "?=".
QByteArray encodedWord(const QByteArray& bytes)
{
    return "=?UTF-8?B?" + bytes.toBase64() + "?=";
}

QByteArray serialise(GMimeObject* object)
{
    Ref<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, dosFormat(), out.get());
    // The array belongs to the stream and goes with it, so the bytes are copied before the Ref
    // ends.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

} // namespace

// Printable ASCII goes out as it stands. Anything else is collected character by character into
// base64 words, and a word is closed when the next character would make its line too long. Readers
// drop the fold between two encoded words, so folding adds no blank to the subject.
QByteArray foldedSubject(const QString& subject)
{
    const QByteArray name = "Subject: ";
    // Plain text holding "=?" could be read as an encoded word, so it is encoded too. Control
    // characters also count as not plain: a line break in the subject ends up inside the base64
    // instead of starting a new header.
    bool plain = !subject.contains(QLatin1String("=?"));
    for (const QChar c : subject)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (plain)
        return name + subject.toLatin1() + "\r\n";
    // A line holding encoded words may be 76 characters long, the first with the name.
    constexpr int kLine = 76;
    QByteArray header = name;
    qsizetype lineStart = 0;
    QByteArray chunk;
    const auto flush = [&] {
        header += encodedWord(chunk);
        chunk.clear();
    };
    for (qsizetype i = 0; i < subject.size();) {
        // A word ends between characters, never inside one.
        const qsizetype length = subject.at(i).isHighSurrogate() && i + 1 < subject.size() ? 2 : 1;
        // A surrogate pair is converted in one go, as half of one has no UTF-8 form.
        const QByteArray character = subject.mid(i, length).toUtf8();
        i += length;
        const qsizetype used = header.size() - lineStart;
        // With "Subject: " (9) and the word's frame (12), 13 Chinese characters make 39 bytes, 52
        // in base64, 73 in the line; a 14th would make 77, so the word is closed. An empty chunk
        // is not flushed, so each word holds at least one character.
        if (!chunk.isEmpty() && used + encodedWord(chunk + character).size() > kLine) {
            flush();
            header += "\r\n ";
            // One back, so that the blank opening the folded line counts towards its length.
            lineStart = header.size() - 1;
        }
        chunk += character;
    }
    if (!chunk.isEmpty() || header == name)
        flush();
    return header + "\r\n";
}

// Any unreadable file ends the build with an empty message; the error is the path for an inline
// file and the shown name for an attachment. The Refs release the half-built parts on those early
// returns.
BuiltMail build(const OutgoingMail& mail, bool withCopies)
{
    initialise();
    Ref<GMimeMessage> message(g_mime_message_new(TRUE));
    setHeaders(message.get(), mail, withCopies);
    // The letter once, as plain text and as HTML; its pictures beside the HTML that refers
    // to them; the attached files after it.
    Ref<GMimeMultipart> parts(g_mime_multipart_new_with_subtype("mixed"));
    Ref<GMimeMultipart> letter(g_mime_multipart_new_with_subtype("alternative"));
    // Plain text goes first: alternatives are ordered from simplest to richest, and a reader shows
    // the last one it can.
    g_mime_multipart_add(letter.get(), GMIME_OBJECT(textPart("plain", mail.plainText).get()));
    g_mime_multipart_add(letter.get(), GMIME_OBJECT(textPart("html", mail.html).get()));
    Ref<GMimeMultipart> related(g_mime_multipart_new_with_subtype("related"));
    g_mime_multipart_add(related.get(), GMIME_OBJECT(letter.get()));
    int number = 0;
    for (const QString& path : mail.inlineFiles) {
        QByteArray bytes;
        if (!readFile(path, &bytes))
            return {{}, path};
        Ref<GMimePart> part = filePart(bytes, QFileInfo(path).fileName());
        // The number follows the order of inlineFiles, and the HTML refers to the pictures by it.
        // Leaving out a file would shift the ids of those after it.
        const QString id = MailComposeRules::contentId(++number, mail.contentIdDomain);
        g_mime_object_set_content_id(GMIME_OBJECT(part.get()), utf8(id).constData());
        g_mime_object_set_disposition(GMIME_OBJECT(part.get()), GMIME_DISPOSITION_INLINE);
        g_mime_multipart_add(related.get(), GMIME_OBJECT(part.get()));
    }
    // Without pictures the letter goes straight into the mixed part and the related container is
    // dropped unused.
    g_mime_multipart_add(parts.get(),
                         GMIME_OBJECT(mail.inlineFiles.isEmpty() ? letter.get() : related.get()));
    for (const OutgoingMail::Attachment& a : mail.attachments) {
        QByteArray bytes = a.bytes;
        // A path takes precedence over bytes handed over with it.
        if (!a.path.isEmpty() && !readFile(a.path, &bytes))
            return {{}, a.name};
        Ref<GMimePart> part = filePart(bytes, a.name);
        g_mime_object_set_disposition(GMIME_OBJECT(part.get()), GMIME_DISPOSITION_ATTACHMENT);
        g_mime_multipart_add(parts.get(), GMIME_OBJECT(part.get()));
    }
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(parts.get()));
    // The subject is not set on the GMime message; this line is where it enters.
    return {foldedSubject(mail.subject) + serialise(GMIME_OBJECT(message.get())), {}};
}

QByteArray addressed(const QByteArray& message, const QString& toLine, const QString& domain)
{
    initialise();
    Ref<InternetAddressList> list(internet_address_list_new());
    appendAddresses(list.get(), toLine);
    GString* header = g_string_new("To: ");
    internet_address_list_encode(list.get(), dosFormat(), header);
    QByteArray line(header->str, qsizetype(header->len));
    g_string_free(header, TRUE);
    // Without a line end the message's first header would run on into the To line.
    if (!line.endsWith("\r\n"))
        line += "\r\n";
    const QByteArray host = utf8(domain);
    // An empty domain is passed as null, which leaves the host part to GMime.
    char* id = g_mime_utils_generate_message_id(host.isEmpty() ? nullptr : host.constData());
    const QByteArray messageId = QByteArray("Message-ID: <") + id + ">\r\n";
    g_free(id);
    return messageId + line + message;
}

// Display names are dropped; blank or unparsable text gives an empty list.
QStringList envelopeAddresses(const QString& list)
{
    initialise();
    QStringList out;
    if (list.trimmed().isEmpty())
        return out;
    Ref<InternetAddressList> parsed(internet_address_list_parse(nullptr, utf8(list).constData()));
    collectMailboxes(parsed.get(), out);
    return out;
}

} // namespace MailMessageBuilder
