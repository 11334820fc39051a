#pragma once

#include <functional>

class QAbstractButton;
class QAction;

// Ties a menu entry or button to an opener of another area (AreaOpeners): without the
// opener it is disabled and does nothing; with it, it is enabled and a click opens the
// dialog, any failure shown in the error dialog. Bind after the areas have registered
// (the program registers them before any window exists). The result tells whether the
// opener is there, for windows that enable the control by further rules too.
class OpenerBinding
{
public:
    using Open = std::function<void()>;

    static bool bind(QAction* action, bool registered, Open open);
    static bool bind(QAbstractButton* button, bool registered, Open open);

    // control: a QAction or QAbstractButton; opener: the AreaOpeners entry that open calls.
    template <typename Control, typename Signature>
    static bool bind(Control* control, const std::function<Signature>& opener, Open open)
    {
        return bind(control, static_cast<bool>(opener), std::move(open));
    }
};
