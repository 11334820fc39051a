#include "CommWindows.h"

#include "MailManager.h"

#include <WindowRegistry.h>

void RegisterCommWindows()
{
    WindowRegistry::registerWindow<TMailManagerForm>(14);
}
