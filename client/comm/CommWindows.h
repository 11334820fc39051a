#pragma once

// Registers the communication desk with the client core: the mail window on navigation
// tag 14, the ACD groups on tag 42. Called at start-up after RegisterCoreWindows.
void RegisterCommWindows();
