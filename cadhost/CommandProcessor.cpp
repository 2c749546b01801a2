/*
 * Splits a line into blank-separated tokens, takes the first as a command name and leaves the rest
 * in m_pending, where the command's prompts find their replies before they ask the line source.
 * executeLine() looks up the command and runCommand() calls it between the editor's notifications;
 * the command's code comes back in through readReply(). As a transparent command can run inside a
 * prompt, runCommand() nests, and m_cancelled keeps one flag for each running level.
 */
#include "CommandProcessor.h"

#include <accmd.h>
#include <acdocman.h>
#include <aced.h>
#include <adslib.h>

#include <exception>

namespace {

TString Trim(const TString& text)
{
    size_t first = text.find_first_not_of(_T(" \t\r"));
    if (first == TString::npos) return TString();
    size_t last = text.find_last_not_of(_T(" \t\r"));
    return text.substr(first, last - first + 1);
}

}  // namespace

CommandProcessor::CommandProcessor(LineSource& source, std::function<void(const std::string&)> output)
    : m_source(source), m_output(std::move(output))
{
    arx::SetCommandLine(this);
}

CommandProcessor::~CommandProcessor()
{
    // Withdraws only its own registration, so a command line set since then stays in place.
    if (arx::GetCommandLine() == this) arx::SetCommandLine(nullptr);
}

void CommandProcessor::print(const TString& text)
{
    if (text.empty()) return;
    m_output(cadtext::ToUtf8(text));
    m_atLineStart = text.back() == _T('\n');
}

void CommandProcessor::reportError(const TString& message)
{
    ++m_errors;
    print(_T("\n") + message);
}

// Returns false only when nothing is pending. An empty or blank line still gives true with an
// empty token, which is how a bare Enter counts as a reply.
bool CommandProcessor::takeToken(bool allowBlanks, TString& token)
{
    if (!m_havePending) return false;
    if (allowBlanks) {
        // Only Enter ends the reply: the whole rest of the line.
        token = m_pending;
        m_pending.clear();
        m_havePending = false;
        return true;
    }
    size_t start = m_pending.find_first_not_of(_T(' '));
    if (start == TString::npos) {
        token.clear();
        m_pending.clear();
        m_havePending = false;
        return true;
    }
    size_t end = m_pending.find(_T(' '), start);
    token = m_pending.substr(start, end == TString::npos ? TString::npos : end - start);
    if (end == TString::npos) {
        m_pending.clear();
        m_havePending = false;
    } else {
        m_pending = m_pending.substr(end + 1);
        m_havePending = !Trim(m_pending).empty();
    }
    return true;
}

int CommandProcessor::readReply(const TString& prompt, bool allowBlanks, TString& reply)
{
    for (;;) {
        print(prompt);
        if (!takeToken(allowBlanks, reply)) {
            TString line;
            const LineSource::Status status = m_source.nextLine(line);
            if (status == LineSource::kEnded) {
                // The input ended inside a prompt: the command is cancelled and the script failed.
                reportError(_T("*Cancel* (end of input)"));
                // The stack is empty when a prompt is read outside a command; otherwise the flag
                // of the innermost command is set, and outer ones keep theirs.
                if (!m_cancelled.empty()) m_cancelled.back() = true;
                return RTCAN;
            }
            if (status == LineSource::kCancelled) {
                print(_T("*Cancel*\n"));
                if (!m_cancelled.empty()) m_cancelled.back() = true;
                return RTCAN;
            }
            if (!line.empty() && line.back() == _T('\r')) line.pop_back();
            m_pending = line;
            m_havePending = true;
            // Cannot fail here, as m_havePending was set just above.
            takeToken(allowBlanks, reply);
        }
        print(_T(" ") + reply + _T("\n"));
        if (reply == _T("^C") || reply == _T("\x1b")) {
            print(_T("*Cancel*\n"));
            if (!m_cancelled.empty()) m_cancelled.back() = true;
            return RTCAN;
        }
        // A transparent command may run inside a prompt; the prompt is asked again after it.
        if (reply.size() > 1 && reply[0] == _T('\'')) {
            AcEdCommand* command = acedRegCmds->lookupCmd(reply.c_str() + 1);
            if (command && (command->commandFlags() & ACRX_CMD_TRANSPARENT)) {
                // The transparent command asks its own questions; this prompt is asked again after.
                const bool pointPrompt = m_pointPrompt;
                // Otherwise wantsPoint() would stay true during the plain prompts of the
                // transparent command.
                m_pointPrompt = false;
                runCommand(*command);
                m_pointPrompt = pointPrompt;
                continue;
            }
        }
        // A quoted word that names no transparent command also ends up here and is handed back as
        // an ordinary reply.
        return RTNORM;
    }
}

int CommandProcessor::readPoint(const TString& prompt, TString& reply)
{
    // Saved and put back rather than simply cleared, since a point prompt may run inside another
    // one through a transparent command.
    const bool outer = m_pointPrompt;
    m_pointPrompt = true;
    const int status = readReply(prompt, false, reply);
    m_pointPrompt = outer;
    return status;
}

void CommandProcessor::runCommand(const AcEdCommand& command)
{
    // A copy of the name, used again for the closing notification after the command has run.
    const TString name = command.globalName;
    AcEditor* editor = acedEditor;
    m_cancelled.push_back(false);
    acDocManager->enterCommand();
    editor->sendCommandWillStart(name.c_str());
    bool failed = false;
    try {
        // Exceptions stop here, so that leaveCommand() and the pop below still match the calls
        // above, and one of the three closing notifications follows.
        command.functionAddr()();
    } catch (const std::exception& error) {
        failed = true;
        reportError(TString(_T("Command failed: ")) + name + _T(": ") + cadtext::FromUtf8(error.what()));
    } catch (...) {
        failed = true;
        reportError(TString(_T("Command failed: ")) + name);
    }
    acDocManager->leaveCommand();
    const bool cancelled = m_cancelled.back();
    m_cancelled.pop_back();
    // Failure takes precedence: a command that was cancelled and then threw is reported as failed.
    if (failed) editor->sendCommandFailed(name.c_str());
    else if (cancelled) editor->sendCommandCancelled(name.c_str());
    else editor->sendCommandEnded(name.c_str());
}

void CommandProcessor::executeLine(const TString& line)
{
    m_pending = line;
    m_havePending = true;
    // Whatever the prompts of one command leave unread is taken as the next command name, so one
    // line can run several commands in turn.
    while (m_havePending && !m_quit) {
        TString name;
        takeToken(false, name);
        name = Trim(name);
        if (name.empty() || name[0] == _T(';')) {
            // A comment: the rest of the line goes with it.
            if (!name.empty()) {
                m_pending.clear();
                m_havePending = false;
            }
            continue;
        }
        if (!m_atLineStart) print(_T("\n"));
        print(_T("Command: ") + name + _T("\n"));
        TString lookup = name;
        // Drops a single leading mark: "_LINE" is looked up as "LINE".
        if (lookup[0] == _T('\'') || lookup[0] == _T('_')) lookup = lookup.substr(1);
        AcEdCommand* command = acedRegCmds->lookupCmd(lookup.c_str());
        if (!command) {
            reportError(_T("Unknown command \"") + lookup + _T("\"."));
            // The rest was meant as replies to the unknown command and must not be run as
            // commands.
            m_pending.clear();
            m_havePending = false;
            return;
        }
        runCommand(*command);
    }
}

bool CommandProcessor::runAll()
{
    TString line;
    // Any status other than kLine stops the run, kCancelled included.
    while (!m_quit && m_source.nextLine(line) == LineSource::kLine) {
        if (!line.empty() && line.back() == _T('\r')) line.pop_back();
        executeLine(line);
    }
    if (!m_atLineStart) print(_T("\n"));
    // m_errors is never reset, so errors reported before this call count as well.
    return m_errors == 0;
}
