/*
 * Parses a raw message with GMime and flattens it into a Reading made of plain Qt values. read()
 * takes the header texts and the first sender, then walk() descends through the MIME tree,
 * returning the structure string while it appends the leaves in the order they occur. The values
 * are copies, so a Reading stays valid after the GMime objects are released. The library set-up
 * and the parser options are made on the first call and reused.
 */
#include "GMimeReading.h"

#include <QDateTime>
#include <QStringList>

#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <mutex>

namespace gmimereading {

namespace {

// GMime returns null for a header or parameter that is absent, which becomes a null QString here.
QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QString typeOf(GMimeObject* object)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    // The name is a newly allocated string that the caller must free, which g_free also accepts as
    // null. Lower case makes "Image/PNG" and "image/png" compare equal.
    char* name = type ? g_mime_content_type_get_mime_type(type) : nullptr;
    const QString result = text(name).toLower();
    g_free(name);
    return result;
}

QByteArray contentOf(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GMimeStream* stream = g_mime_stream_mem_new();
    // Writing the wrapper to a stream undoes the transfer encoding, so base64 content arrives here
    // as the original bytes.
    g_mime_data_wrapper_write_to_stream(content, stream);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    // The byte array belongs to the stream, so it is copied before the stream is released.
    QByteArray result(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
    g_object_unref(stream);
    return result;
}

// Containers add only to the string, leaves to both string and list. A mixed message with a text
// and an attached HTML mail gives "multipart/mixed(text/plain,message/rfc822(text/html))" and two
// leaves, text/plain first. An attached message without a body gives empty parentheses.
QString walk(GMimeObject* object, QList<Leaf>& leaves)
{
    const QString type = typeOf(object);
    if (GMIME_IS_MULTIPART(object)) {
        QStringList inner;
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            inner.append(walk(g_mime_multipart_get_part(multipart, i), leaves));
        return type + QLatin1Char('(') + inner.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        GMimeObject* body = message ? g_mime_message_get_mime_part(message) : nullptr;
        return type + QLatin1Char('(') + (body ? walk(body, leaves) : QString()) + QLatin1Char(')');
    }
    if (GMIME_IS_PART(object)) {
        GMimePart* part = GMIME_PART(object);
        leaves.append({type, text(g_mime_part_get_filename(part)),
                       text(g_mime_part_get_content_id(part)), contentOf(part)});
    }
    return type;
}

} // namespace

Reading read(const QByteArray& message)
{
    static std::once_flag once;
    // GMime must be initialised before anything else in it is used, including the options below.
    std::call_once(once, [] { g_mime_init(); });
    static GMimeParserOptions* options = [] {
        GMimeParserOptions* o = g_mime_parser_options_new();
        // The charsets are tried in this order. Latin-1 accepts any byte sequence, so it has to
        // come last or the ones after it would never be reached.
        const char* charsets[] = {"utf-8", "gb18030", "iso-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, charsets);
        return o;
    }();
    Reading reading;
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.constData(), message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, options);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!parsed)
        return reading;
    reading.parsed = true;
    reading.subject = text(g_mime_message_get_subject(parsed));
    InternetAddressList* from = g_mime_message_get_from(parsed);
    // Only the first sender is read. A group address has a name but no mailbox, so fromAddress
    // then stays empty.
    if (from && internet_address_list_length(from) > 0) {
        InternetAddress* address = internet_address_list_get_address(from, 0);
        reading.fromName = text(internet_address_get_name(address));
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            reading.fromAddress =
                text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
    }
    // The date is that of the local zone: 20:00 UTC is already the next day at UTC+8.
    if (GDateTime* date = g_mime_message_get_date(parsed))
        reading.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date))
                           .toString(QStringLiteral("yyyy-MM-dd"));
    reading.messageId = text(g_mime_message_get_message_id(parsed));
    if (GMimeObject* body = g_mime_message_get_mime_part(parsed))
        reading.structure = walk(body, reading.leaves);
    g_object_unref(parsed);
    return reading;
}

} // namespace gmimereading
