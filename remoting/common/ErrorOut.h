#pragma once

#include <QString>

namespace kestrel {

// The routines that report a failure through an optional text: a caller that only wants to
// know whether it worked passes nullptr.
inline void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace kestrel
