#pragma once
// Every operator new of the program since it started (this benchmark replaces it).
long AllocationCount();
