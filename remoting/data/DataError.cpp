/*
 * Keeps the QString message beside the UTF-8 text what() returns.
 */
#include "DataError.h"

namespace kestrel {

DataError::DataError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

} // namespace kestrel
