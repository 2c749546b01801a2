// The comparison's choices for one run, given on the command line: the ignore options and the entity
// types. They reach the plug-in through a settings file of the run's own, beside a copy of the
// module in the run's private folder, since the plug-in reads its settings beside its module; the
// user's settings file is read, never written.
#pragma once

#include "RunFolder.h"

#include "engine/EntityComparison.h"

#include <string>
#include <vector>

struct RunChoices {
    bool ignoreGiven = false;
    IgnoreOptions ignore;            // with ignoreGiven: exactly these for the run
    std::vector<std::string> types;  // the catalogue's names; empty: as the settings have them
    std::string resultBase;          // the result base folder (TempPath) of the run; empty: the user's
    int match = -1;                  // MATCH of the run (0 by handle, 1 by geometry too); -1: the user's
    bool any() const { return ignoreGiven || !types.empty() || !resultBase.empty() || match >= 0; }
};

// "layer,color": the options named are on, the others off; "none" turns all off, "all" on.
bool ParseIgnoreList(const std::string& list, IgnoreOptions& ignore, std::string& why);
// "LINE,arc": entity types by the names of the plug-in's entity types dialog, in any case; each
// comes back as the catalogue spells it, in the catalogue's order.
bool ParseTypeList(const std::string& list, std::vector<std::string>& types, std::string& why);

// Copies the module into the run's folder and writes a settings file beside it: the user's (the
// one beside module), with the choices written over it. runModule is the copy to load.
bool PrepareRunModule(const std::string& module, const RunChoices& choices, RunFolder& folder, std::string& runModule,
                      std::string& why);

// The entity types that take part in a comparison by the settings file the store points at, as the
// plug-in reads them when it loads; empty when every type does.
std::vector<std::string> ComparedTypes();
