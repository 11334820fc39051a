#pragma once

// Registers the communication desk with the client core: the mail window on navigation
// tag 14 and the mail composer as the opener other areas call. Called at start-up after
// RegisterCoreWindows.
void RegisterCommWindows();
