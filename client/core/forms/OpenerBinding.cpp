/*
 * Enables a control according to whether its opener is registered and connects its signal to the
 * open callable, wrapped so that KestrelApplication::guard runs it.
 */
#include "OpenerBinding.h"

#include "KestrelApplication.h"

#include <QAbstractButton>
#include <QAction>

namespace {

// Exceptions must not cross Qt's signal delivery.
auto guarded(OpenerBinding::Open open)
{
    return [open = std::move(open)] { KestrelApplication::guard(open); };
}

} // namespace

bool OpenerBinding::bind(QAction* action, bool registered, Open open)
{
    action->setEnabled(registered);
    if (registered && open) {
        // The control is its own context object, so the connection ends with it. Binding again
        // adds a second connection.
        QObject::connect(action, &QAction::triggered, action, guarded(std::move(open)));
    }
    return registered;
}

bool OpenerBinding::bind(QAbstractButton* button, bool registered, Open open)
{
    button->setEnabled(registered);
    if (registered && open) {
        QObject::connect(button, &QAbstractButton::clicked, button, guarded(std::move(open)));
    }
    return registered;
}
