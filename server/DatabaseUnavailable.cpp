/*
 * Supplies the fixed user-facing text, which carries no error details.
 */
#include "DatabaseUnavailable.h"

namespace kestrel {

QString DatabaseUnavailable::serviceMessage()
{
    return QStringLiteral("服务暂时不可用，请稍后再试");
}

} // namespace kestrel
