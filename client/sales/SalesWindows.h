#pragma once

// Registers the goods and competitor windows, the goods module and the product picker
// opener; called once at start-up, before the central data module exists.
void RegisterSalesWindows();
