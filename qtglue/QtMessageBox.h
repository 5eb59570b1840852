#pragma once

// Shows the system's message boxes as Qt dialogs (both programs install it at start-up).
void InstallQtMessageBox();
