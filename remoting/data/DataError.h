#pragma once

#include <QString>
#include <stdexcept>

namespace kestrel {

// Raised by the data set, its filters and its packets. The message is meant for the
// user (the client's error dialog shows it), so it is kept in the system's language.
class DataError : public std::runtime_error
{
public:
    explicit DataError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kestrel
