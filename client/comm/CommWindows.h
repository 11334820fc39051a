#pragma once

// Registers the communication desk with the client core: the mail window on navigation
// tag 14, the call statistics on tag 40, the ACD groups on tag 42, the call transfer on
// tag 41, and the mail composer and the telephony dialogs as the openers other areas call.
// Called at start-up after RegisterCoreWindows.
void RegisterCommWindows();
