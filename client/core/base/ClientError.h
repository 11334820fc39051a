#pragma once

#include <QString>
#include <stdexcept>

// The error every client unit raises for a failure the user must read: it carries the
// message as the user sees it (Chinese, wide text), where std::runtime_error holds bytes.
class ClientError : public std::runtime_error
{
public:
    explicit ClientError(const QString& message);

    const QString& message() const { return m_message; }

    // The user-readable text of any exception: ClientError's own message, the UTF-8 text
    // of other standard exceptions, a fixed text for anything else.
    static QString textOf(const std::exception_ptr& error);

private:
    QString m_message;
};
