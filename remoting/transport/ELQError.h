#pragma once

#include <QString>
#include <stdexcept>

// Base of the remoting errors: carries its message as text and as UTF-8 for what().
class ELQError : public std::runtime_error
{
public:
    explicit ELQError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// The link is not open, dropped while a call waited, or a call timed out.
class ELQConnectionError : public ELQError
{
public:
    using ELQError::ELQError;
};
