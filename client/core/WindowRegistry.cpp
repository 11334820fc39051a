/*
 * Keeps two tables for the whole process behind static functions: window openers by number, where
 * a later registration replaces the earlier one and an empty opener removes it, and start-up steps
 * in the order they were added.
 */
#include "WindowRegistry.h"

#include <QHash>

namespace {

QHash<int, WindowRegistry::Opener>& openers()
{
    // Built on first use, so registering works even during static initialisation.
    static QHash<int, WindowRegistry::Opener> map;
    return map;
}

QList<WindowRegistry::StartupStep>& steps()
{
    static QList<WindowRegistry::StartupStep> list;
    return list;
}

} // namespace

void WindowRegistry::registerWindow(int tag, Opener opener)
{
    if (opener) {
        openers().insert(tag, std::move(opener));
    } else {
        openers().remove(tag);
    }
}

void WindowRegistry::unregisterWindow(int tag)
{
    openers().remove(tag);
}

bool WindowRegistry::hasWindow(int tag)
{
    return openers().contains(tag);
}

WindowRegistry::Opener WindowRegistry::opener(int tag)
{
    return openers().value(tag);
}

void WindowRegistry::registerStartupStep(StartupStep step)
{
    if (step) {
        steps().append(std::move(step));
    }
}

QList<WindowRegistry::StartupStep> WindowRegistry::startupSteps()
{
    return steps();
}

void WindowRegistry::clear()
{
    openers().clear();
    steps().clear();
}
