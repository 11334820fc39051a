#pragma once

// Registers the windows of the client core that this build holds with the main window's
// navigation (WindowRegistry) and fills the hooks by which the core's units reach each
// other (CoreHooks). The program calls it once before start-up.
void RegisterCoreWindows();
