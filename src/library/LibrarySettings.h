#pragma once

#include "library/PriceLibrary.h"

// Which library the program uses, kept in the settings of the program "bid" (bidctl reads the
// same). The password is never among them.
namespace library {

LibraryConfig LoadLibraryConfig();
void SaveLibraryConfig(const LibraryConfig& config);

// The number of recent projects a fill looks at (default 5).
int LoadFillProjects();
void SaveFillProjects(int projects);

} // namespace library
