// The plug-in's string table, by entry number (the IDS_ ids of the resource script).
#pragma once

#include "resources/resource.h"

#include <standin_os.h>

// The entry's text, at most 1023 characters; empty for an entry the table does not hold.
TString ModuleString(int id);
