// The command stack: commands registered by group, looked up by global or local name.
#include "HostServices.h"

#include <algorithm>

// Matches by address, not by class: the host's one command stack comes back as a mutable pointer,
// and null or another object gives null.
AcEdCommandStack* AcEdCommandStack::cast(const AcRxObject* object)
{
    return object == &arx::TheHostServices().commands ? &arx::TheHostServices().commands : nullptr;
}

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* groupName, const ACHAR* globalName, const ACHAR* localName,
                                               int32_t commandFlags, AcRxFunctionPtr function, AcEdUIContext*, int,
                                               HINSTANCE resourceHandle, AcEdCommand** commandPointer)
{
    // Cleared before the checks, so a refused call leaves the caller with null.
    if (commandPointer) *commandPointer = nullptr;
    if (!groupName || !globalName || !*globalName || !function) return Acad::eInvalidInput;
    // Only the pair of group and global name must be unique, ignoring case; another group may
    // register the same global name, and local names are not compared.
    for (const AcEdCommand& command : m_commands) {
        if (arx::SameNameNoCase(command.groupName, groupName) && arx::SameNameNoCase(command.globalName, globalName)) {
            return Acad::eDuplicateKey;
        }
    }
    AcEdCommand command;
    command.groupName = groupName;
    command.globalName = globalName;
    command.localName = localName && *localName ? localName : globalName;
    command.flags = commandFlags;
    command.function = function;
    command.resourceHandle = resourceHandle;
    m_commands.push_back(std::move(command));
    // Points at the stack's own element, so it must not be used once the command is removed.
    if (commandPointer) *commandPointer = &m_commands.back();
    return Acad::eOk;
}

// addCommand refuses a repeated pair, so erasing the first match is enough.
Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* groupName, const ACHAR* globalName)
{
    auto it = std::find_if(m_commands.begin(), m_commands.end(), [&](const AcEdCommand& c) {
        return arx::SameNameNoCase(c.groupName, groupName) && arx::SameNameNoCase(c.globalName, globalName);
    });
    if (it == m_commands.end()) return Acad::eKeyNotFound;
    m_commands.erase(it);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName)
{
    // An unchanged size after the erase means that no command belonged to the group.
    size_t before = m_commands.size();
    std::erase_if(m_commands, [&](const AcEdCommand& c) { return arx::SameNameNoCase(c.groupName, groupName); });
    return m_commands.size() == before ? Acad::eKeyNotFound : Acad::eOk;
}

AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* name) const
{
    // Walks from the newest: if groups A and B both register LINE, in that order, B's answers, and
    // A's answers again once B's is removed.
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
        if (arx::SameNameNoCase(it->globalName, name) || arx::SameNameNoCase(it->localName, name)) {
            return const_cast<AcEdCommand*>(&*it);
        }
    }
    return nullptr;
}

std::vector<std::basic_string<ACHAR>> AcEdCommandStack::groupNames() const
{
    // Groups are listed in the order of their first command.
    std::vector<std::basic_string<ACHAR>> names;
    for (const AcEdCommand& command : m_commands) {
        if (std::find(names.begin(), names.end(), command.groupName) == names.end()) names.push_back(command.groupName);
    }
    return names;
}

// The pointers lead into the stack, in order of registration; an unknown group gives an empty
// list.
std::vector<const AcEdCommand*> AcEdCommandStack::commandsOf(const ACHAR* groupName) const
{
    std::vector<const AcEdCommand*> commands;
    for (const AcEdCommand& command : m_commands) {
        if (arx::SameNameNoCase(command.groupName, groupName)) commands.push_back(&command);
    }
    return commands;
}
