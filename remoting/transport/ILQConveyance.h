#pragma once

#include "TLQOutgoingText.h"

#include <QByteArray>

// Carries one call to the peer and hands back its answer ({D3816384-E956-4A7B-BFA8-0AE5E7506D58}).
// Execute blocks until the answer arrives; a transport failure is thrown as ELQConnectionError.
class ILQConveyance
{
public:
    virtual ~ILQConveyance() = default;
    virtual bool Execute(const QByteArray& request, QByteArray& response) = 0;
    // The same call with the request in pieces; a conveyance that writes to a socket sends them
    // as they are encoded instead of joining them first.
    virtual bool ExecutePieces(const TLQOutgoingText& request, QByteArray& response)
    {
        return Execute(request.Join(), response);
    }
};
