#pragma once

#include <QString>
#include <stdexcept>

namespace kestrel {

// A data operation that failed or was refused. The message goes to the user as it
// stands (the server sends it back as the fault text), so it is in the system's language
// or is the database's own error text.
class DataOpsError : public std::runtime_error
{
public:
    explicit DataOpsError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kestrel
