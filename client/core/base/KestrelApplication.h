#pragma once

#include <QApplication>
#include <exception>

// The client's application object. Any exception that leaves an event handler or a slot
// ends up here and is shown in the error dialog; the program keeps running.
class KestrelApplication : public QApplication
{
    Q_OBJECT

public:
    KestrelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error in the error dialog, as the application-wide handler does.
    static void showException(const std::exception_ptr& error);

    // Runs f and shows whatever it throws instead of letting it reach Qt's own frames.
    template <typename F>
    static void guard(F&& f)
    {
        try {
            f();
        } catch (...) {
            showException(std::current_exception());
        }
    }
};
