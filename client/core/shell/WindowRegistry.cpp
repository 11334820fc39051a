/*
 * Keeps two process-wide tables, openers by navigation tag and start-up steps sorted by stage.
 * Areas fill them as they register, and callers get copies back. There is no locking, so calls
 * belong on one thread.
 */
#include "WindowRegistry.h"

#include <QHash>

#include <algorithm>

namespace {

QHash<int, WindowRegistry::Opener>& openers()
{
    // Built on the first call, so an area may register during static initialisation without
    // depending on the order of source files.
    static QHash<int, WindowRegistry::Opener> map;
    return map;
}

struct StagedStep
{
    WindowRegistry::StartupStage stage;
    WindowRegistry::StartupStep step;
};

QList<StagedStep>& steps()
{
    static QList<StagedStep> list;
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
    // An unknown tag gives an empty function, so test the result before calling it.
    return openers().value(tag);
}

void WindowRegistry::registerStartupStep(StartupStage stage, StartupStep step)
{
    if (!step) {
        return;
    }
    // Kept sorted by stage; a new step goes after every step of its own stage.
    QList<StagedStep>& list = steps();
    // With stages 0, 0, 1 listed, a new step of stage 0 goes in at index 2.
    const auto later =
        std::upper_bound(list.begin(), list.end(), stage,
                         [](StartupStage s, const StagedStep& e) { return s < e.stage; });
    list.insert(later, StagedStep{stage, std::move(step)});
}

QList<WindowRegistry::StartupStep> WindowRegistry::startupSteps()
{
    QList<StartupStep> ordered;
    for (const StagedStep& staged : steps()) {
        ordered.append(staged.step);
    }
    return ordered;
}

void WindowRegistry::clear()
{
    openers().clear();
    steps().clear();
}
