// The command stack: commands registered by group, found by name without regard to case.
#pragma once

#include "AdAChar.h"
#include "acadstrc.h"
#include "rxobject.h"

#include <cstdint>
#include <string>
#include <vector>

#define ACRX_CMD_MODAL 0x00000000
#define ACRX_CMD_TRANSPARENT 0x00000001
#define ACRX_CMD_USEPICKSET 0x00000002
#define ACRX_CMD_REDRAW 0x00000004
#define ACRX_CMD_NOPERSPECTIVE 0x00000008
#define ACRX_CMD_SESSION 0x00200000

typedef void (*AcRxFunctionPtr)();
class AcEdUIContext;
typedef void* HINSTANCE;

class AcEdCommand {
public:
    std::basic_string<ACHAR> groupName;
    std::basic_string<ACHAR> globalName;
    std::basic_string<ACHAR> localName;
    int32_t flags = 0;
    AcRxFunctionPtr function = nullptr;
    HINSTANCE resourceHandle = nullptr;

    const ACHAR* globalCmdName() const { return globalName.c_str(); }
    const ACHAR* localCmdName() const { return localName.c_str(); }
    int32_t commandFlags() const { return flags; }
    AcRxFunctionPtr functionAddr() const { return function; }
};

class AcEdCommandStack : public AcRxObject {
public:
    static AcEdCommandStack* cast(const AcRxObject* object);

    // eDuplicateKey when the group already has a command of that name.
    Acad::ErrorStatus addCommand(const ACHAR* groupName, const ACHAR* globalName, const ACHAR* localName,
                                 int32_t commandFlags, AcRxFunctionPtr function, AcEdUIContext* uiContext = nullptr,
                                 int functionCode = -1, HINSTANCE resourceHandle = nullptr,
                                 AcEdCommand** commandPointer = nullptr);
    Acad::ErrorStatus removeCmd(const ACHAR* groupName, const ACHAR* globalName);
    Acad::ErrorStatus removeGroup(const ACHAR* groupName);
    // The command of that global or local name (case-blind), the latest group first, or null.
    AcEdCommand* lookupCmd(const ACHAR* name) const;
    std::vector<std::basic_string<ACHAR>> groupNames() const;
    std::vector<const AcEdCommand*> commandsOf(const ACHAR* groupName) const;

private:
    std::vector<AcEdCommand> m_commands;  // registration order
};

#define acedRegCmds AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK))
