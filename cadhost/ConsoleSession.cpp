#include "ConsoleSession.h"

#include "HostCommands.h"
#include "HostMenus.h"

#include <acdocman.h>
#include <afxqt.h>
#include <rxregsvc.h>

#include <algorithm>

ConsoleSession::ConsoleSession(LineSource& lines, std::function<void(const std::string&)> output)
    : m_processor(lines, std::move(output))
{
    m_processor.setOutcomeListener([this](const CommandOutcome& outcome) { m_outcomes.push_back(outcome); });
    RegisterHostCommands(&m_processor);
    LoadHostMenus();  // before any application adds its own
    // Dialogs cannot be answered from a script: they fail at once instead of waiting.
    cadmfc::SetNobodyToAnswer(true);
}

ConsoleSession::~ConsoleSession()
{
    cadmfc::SetNobodyToAnswer(false);
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
    RemoveHostCommands();
}

bool ConsoleSession::loadModule(const std::string& path)
{
    const TString modulePath = cadtext::FromUtf8(path);
    m_processor.runAs("APPLOAD", [&] { HostLoadApplication(modulePath); });
    const auto loaded = acrxDynamicLinker->loadedModules();
    return std::find(loaded.begin(), loaded.end(), modulePath) != loaded.end();
}

bool ConsoleSession::runAll()
{
    m_processor.runAll();
    return !m_processor.hadErrors();
}
