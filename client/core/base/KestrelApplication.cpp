/*
 * Wraps Qt's event delivery so that an exception thrown by a handler or slot is caught, logged and
 * shown, after which the event loop carries on.
 */
#include "KestrelApplication.h"

#include "ClientCoreLog.h"
#include "ClientDialogs.h"
#include "ClientError.h"

KestrelApplication::KestrelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KestrelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
    }
    // The event counts as not handled, since its receiver broke off part-way.
    return false;
}

// The log entry comes first, so the error is on record even when the dialog throws.
void KestrelApplication::showException(const std::exception_ptr& error)
{
    const QString text = ClientError::textOf(error);
    qCWarning(lcClientCore).noquote() << "unhandled error:" << text;
    // A failing dialog must not take the program down with it.
    try {
        ClientDialogs::ErrorDialog(text);
    } catch (...) {
        qCCritical(lcClientCore) << "the error dialog itself failed";
    }
}
