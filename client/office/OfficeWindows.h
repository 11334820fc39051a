#pragma once

// Registers the office area with the client core at start-up, before the central data
// module exists: its data module, the diary and the address book in the navigation, the
// memo editor and alarm, the memo opener other areas use, and the memo start-up step.
void RegisterOfficeWindows();
