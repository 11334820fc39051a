/*
 * Keeps the message twice: as UTF-8 for what(), and unconverted for message().
 */
#include "DataOpsError.h"

namespace kestrel {

DataOpsError::DataOpsError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

} // namespace kestrel
