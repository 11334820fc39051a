#pragma once

#include "ILQRequestDispatcher.h"
#include "TLQInvokeRegistry.h"

#include <QObject>

// Runs the requests that arrive from the peer against the registered implementations: finds the
// interface by the namespace of the action, the operation by the part after "#", makes a new
// instance of the implementing class, runs the operation and writes the response, or a SOAP
// fault carrying the message of whatever went wrong (the exception of the method included).
// Keeps no state between requests, so one invoker may serve several link threads at once.
class TLQInvoker : public QObject, public ILQRequestDispatcher
{
    Q_OBJECT
public:
    explicit TLQInvoker(QObject* parent = nullptr);

    TLQInvokeRegistry* Registry = &TLQInvokeRegistry::Global();

    void DispatchRequest(QByteArray request, QByteArray& response,
                         const TLQCallContext& context) override;
    // Cuts the action line off request and returns the action (without its quotes).
    static QString ExtractAction(QByteArray& request);
};
