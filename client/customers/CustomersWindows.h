#pragma once

// Registers customer management with the client: its data module, its navigation window
// and the dialogs other areas open. Called once at start-up, before the central data
// module exists.
void RegisterCustomersWindows();
