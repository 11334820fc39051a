/*
 * Keeps the message as a QString beside the UTF-8 bytes in std::runtime_error, and reads the text
 * of a stored exception by rethrowing it.
 */
#include "ClientError.h"

ClientError::ClientError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString ClientError::textOf(const std::exception_ptr& error)
{
    try {
        // Rethrowing a null pointer is undefined; it skips to the empty text at the end.
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const ClientError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
    return QString();
}
