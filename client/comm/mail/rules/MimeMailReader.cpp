#include "MimeMailReader.h"

#include "MailRules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <mutex>

namespace MimeMailReader {

namespace {

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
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
    const QDateTime when = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd")) : MailRules::unknownDate();
}

QByteArray decodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return QByteArray();
    GByteArray* buffer = g_byte_array_new();
    GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(buffer);
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream), FALSE);
    g_mime_data_wrapper_write_to_stream(content, stream);
    g_object_unref(stream);
    QByteArray bytes(reinterpret_cast<const char*>(buffer->data), qsizetype(buffer->len));
    g_byte_array_free(buffer, TRUE);
    return bytes;
}

bool isTextPart(GMimeObject* object)
{
    if (!GMIME_IS_TEXT_PART(object))
        return false;
    GMimePart* part = GMIME_PART(object);
    return !g_mime_part_is_attachment(part) && !g_mime_part_get_filename(part) &&
           !g_mime_part_get_content_id(part);
}

QString textOf(GMimeObject* object)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    char* raw = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
    QString text = fromUtf8(raw);
    g_free(raw);
    if (type && g_mime_content_type_is_type(type, "text", "html"))
        return text;
    return MailRules::plainTextAsHtml(text);
}

struct Walk
{
    QString body;
    bool hasBody = false;
    QList<ReceivedMail::Part> parts;
    QStringList contentIds; // one per part, empty for an ordinary attachment
};

void visit(GMimeObject* /*parent*/, GMimeObject* object, gpointer data)
{
    auto* walk = static_cast<Walk*>(data);
    if (!GMIME_IS_PART(object))
        return; // containers and attached messages: their leaves come by themselves
    if (isTextPart(object)) {
        walk->body = textOf(object);
        walk->hasBody = true;
        return;
    }
    GMimePart* part = GMIME_PART(object);
    ReceivedMail::Part item;
    item.name = MailRules::bareFileName(fromUtf8(g_mime_part_get_filename(part)));
    item.bytes = decodedContent(part);
    const QString contentId = fromUtf8(g_mime_part_get_content_id(part)).trimmed();
    item.inlinePicture = !contentId.isEmpty();
    walk->parts.append(item);
    walk->contentIds.append(contentId);
}

void replaceCidReferences(Walk& walk)
{
    for (qsizetype i = 0; i < walk.parts.size(); ++i) {
        const QString& id = walk.contentIds.at(i);
        if (id.isEmpty())
            continue;
        walk.body.replace(QLatin1String("cid:") + id, walk.parts.at(i).name, Qt::CaseInsensitive);
    }
}

QString header(GMimeObject* object, const char* name)
{
    return fromUtf8(g_mime_object_get_header(object, name));
}

} // namespace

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
    mail.date = MailRules::unknownDate();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.constData(), message.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!parsed) {
        mail.body = MailRules::plainTextAsHtml(QString::fromUtf8(message));
        return mail;
    }
    GMimeObject* object = GMIME_OBJECT(parsed);
    mail.subject = fromUtf8(g_mime_message_get_subject(parsed));
    mail.from = addressListText(g_mime_message_get_from(parsed));
    mail.to = addressListText(g_mime_message_get_to(parsed));
    mail.date = dateText(parsed);
    mail.priority = priorityOf(header(object, "X-Priority"), header(object, "Importance"));

    Walk walk;
    g_mime_message_foreach(parsed, visit, &walk);
    replaceCidReferences(walk);
    mail.body = walk.body;
    mail.parts = walk.parts;
    g_object_unref(parsed);
    return mail;
}

} // namespace MimeMailReader
