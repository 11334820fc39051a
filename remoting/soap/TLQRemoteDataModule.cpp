/*
 * Builds the three remoting parts as children of the module and links them, so that requests and
 * calls share one message module.
 */
#include "TLQRemoteDataModule.h"

#include "TLQExectueModule.h"
#include "TLQInvoker.h"
#include "TLQRIO.h"

TLQRemoteDataModule::TLQRemoteDataModule(QObject* parent)
    : QObject(parent), LQExectueModule1(new TLQExectueModule(this)),
      LQInvoker1(new TLQInvoker(this)), LQRIO1(new TLQRIO(this))
{
    LQExectueModule1->setObjectName(QStringLiteral("LQExectueModule1"));
    LQInvoker1->setObjectName(QStringLiteral("LQInvoker1"));
    LQRIO1->setObjectName(QStringLiteral("LQRIO1"));
    LQExectueModule1->Invoker = LQInvoker1;
    LQExectueModule1->ClientRIO = LQRIO1;
    LQRIO1->Conveyance = LQExectueModule1;
}

// Both pointers are replaced without a lock, so call this before the connection carries requests.
void TLQRemoteDataModule::UseRegistry(TLQInvokeRegistry* registry)
{
    LQInvoker1->Registry = registry;
    LQRIO1->Registry = registry;
}
