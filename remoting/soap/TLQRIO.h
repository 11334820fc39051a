#pragma once

#include "ILQConveyance.h"
#include "TLQInterfaceInfo.h"
#include "TLQInvokeRegistry.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

class ILQAPPServer;
class ILQClientInfo;

// The proxy: turns a call of an interface operation into a request (action line and envelope),
// sends it through Conveyance and turns the answer into the result; a SOAP fault is thrown as
// ELQSoapFault carrying the fault's text. One proxy makes one call at a time.
class TLQRIO : public QObject
{
    Q_OBJECT
public:
    explicit TLQRIO(QObject* parent = nullptr);
    ~TLQRIO() override;

    ILQConveyance* Conveyance = nullptr;
    TLQInvokeRegistry* Registry = &TLQInvokeRegistry::Global();
    // Raised with the request text before it is sent; may change it.
    std::function<void(const QString& methodName, QByteArray& soapRequest)> OnBeforeExecute;
    // Raised with the response text before it is turned into results.
    std::function<void(const QString& methodName, const QByteArray& soapResponse)> OnAfterExecute;

    // The generic call every proxy operation ends in; arguments in parameter order.
    QVariant Invoke(const TLQInterfaceInfo& intf, const QString& methodName,
                    const QVariantList& arguments);

    // The remote interfaces as seen through this proxy (owned by it).
    ILQAPPServer& AppServer();
    ILQClientInfo& ClientInfo();

private:
    std::unique_ptr<ILQAPPServer> m_appServer;
    std::unique_ptr<ILQClientInfo> m_clientInfo;
};
