#pragma once

// Tells the engine the size and depth of the primary screen as Qt sees it (both programs
// install it at start-up, before the engine opens).
void InstallQtScreen();
