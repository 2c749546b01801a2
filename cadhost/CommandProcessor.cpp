/*
 * Runs command lines and answers the prompts of the commands they start. runAll takes lines from
 * the source and executeLine splits them into names for runCommand; the prompts come back through
 * readReply, which uses up the rest of the same line in m_pending before it asks the source for
 * another. A transparent command can run inside a prompt, so m_recordings and m_cancelled are
 * stacks whose pushes and pops must pair. Text goes out by two ways: print adds it to the
 * innermost recording, while show keeps the host's own text out of the messages.
 */
#include "CommandProcessor.h"

#include <accmd.h>
#include <acdocman.h>
#include <aced.h>
#include <adslib.h>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

TString Trim(const TString& text)
{
    size_t first = text.find_first_not_of(_T(" \t\r"));
    if (first == TString::npos) return TString();
    size_t last = text.find_last_not_of(_T(" \t\r"));
    return text.substr(first, last - first + 1);
}

// A command's printed text as the lines the command line ends up showing. A line that holds a
// carriage return before its end was written to be rewritten in place (progress): once the command
// is over it says nothing, and neither does a blank line.
std::vector<std::string> MessageLines(const std::string& text)
{
    // One final carriage return is taken as part of the line end; one further in drops the line.
    // From "10%\r20%\r\nDone\n" the first line becomes "10%\r20%" and is skipped, and "Done" is
    // kept.
    std::vector<std::string> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\r') != std::string::npos || line.find_first_not_of(" \t") == std::string::npos) continue;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

CommandProcessor::CommandProcessor(LineSource& source, std::function<void(const std::string&)> output)
    : m_source(source), m_output(std::move(output))
{
    arx::SetCommandLine(this);
}

CommandProcessor::~CommandProcessor()
{
    // Another processor may have registered itself since; its registration must stay.
    if (arx::GetCommandLine() == this) arx::SetCommandLine(nullptr);
}

void CommandProcessor::print(const TString& text)
{
    if (text.empty()) return;
    const std::string utf8 = cadtext::ToUtf8(text);
    // Only the innermost recording gets the text, so what a transparent command prints does not
    // appear among the messages of the command around it.
    if (!m_recordings.empty()) m_recordings.back().text += utf8;
    m_output(utf8);
    m_atLineStart = text.back() == _T('\n');
}

void CommandProcessor::show(const TString& text)
{
    if (text.empty()) return;
    // The command's next text starts a line of its own in its messages, as it does on the screen.
    if (!m_recordings.empty()) {
        std::string& recorded = m_recordings.back().text;
        if (!recorded.empty() && recorded.back() != '\n') recorded += '\n';
    }
    m_output(cadtext::ToUtf8(text));
    m_atLineStart = text.back() == _T('\n');
}

void CommandProcessor::reportError(const TString& message)
{
    // Counted twice: m_errors lasts as long as the processor and decides what runAll returns,
    // while the recording's count decides how this one command ended.
    ++m_errors;
    if (!m_recordings.empty()) ++m_recordings.back().errors;
    print(_T("\n") + message);
}

void CommandProcessor::noteCommandFailure()
{
    ++m_errors;
    if (!m_recordings.empty()) ++m_recordings.back().errors;
}

void CommandProcessor::beginRecording(const std::string& name)
{
    Recording recording;
    recording.outcome.name = name;
    recording.documentsOpenedBefore = acDocManager->openedCount();
    m_recordings.push_back(std::move(recording));
}

// Needs an open recording, since back() on an empty vector is undefined. The recording is popped
// and m_lastOutcome replaced before the listener is called, so the listener already finds this
// outcome in lastOutcome().
void CommandProcessor::endRecording(bool threw, bool cancelled, bool unknown)
{
    Recording recording = std::move(m_recordings.back());
    m_recordings.pop_back();
    auto outcome = std::make_unique<CommandOutcome>(std::move(recording.outcome));
    // The input that ends inside a prompt is reported as an error as well: a cancel all the same.
    if (unknown) outcome->end = CommandOutcome::kUnknown;
    else if (threw) outcome->end = CommandOutcome::kFailed;
    else if (cancelled) outcome->end = CommandOutcome::kCancelled;
    else if (recording.errors > 0) outcome->end = CommandOutcome::kFailed;
    else outcome->end = CommandOutcome::kEnded;
    outcome->messages = MessageLines(recording.text);
    std::vector<const AcApDocument*> opened;
    std::unique_ptr<AcApDocumentIterator> it(acDocManager->newAcApDocumentIterator());
    for (; it && !it->done(); it->step()) {
        // With 3 documents counted at the start, number 4 is taken and number 3 is not. Documents
        // closed in the meantime are not met by the iterator.
        if (it->document()->openNumber() > recording.documentsOpenedBefore) opened.push_back(it->document());
    }
    std::sort(opened.begin(), opened.end(),
              [](const AcApDocument* a, const AcApDocument* b) { return a->openNumber() < b->openNumber(); });
    for (const AcApDocument* document : opened) outcome->openedDocuments.push_back(cadtext::ToUtf8(document->fileName()));
    m_lastOutcome = std::move(outcome);
    if (m_outcomeListener) m_outcomeListener(*m_lastOutcome);
}

void CommandProcessor::runAs(const std::string& name, const std::function<void()>& work)
{
    beginRecording(name);
    try {
        work();
    } catch (...) {
        // Closes the recording before the exception travels on; left open, it would collect the
        // text of whatever runs next.
        endRecording(true, false);
        throw;
    }
    endRecording(false, false);
}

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
        // Spaces after the last token do not count as a further reply; otherwise they would answer
        // the next prompt with an empty one.
        m_havePending = !Trim(m_pending).empty();
    }
    return true;
}

int CommandProcessor::readReply(const TString& prompt, bool allowBlanks, TString& reply)
{
    for (;;) {
        show(prompt);
        if (!takeToken(allowBlanks, reply)) {
            TString line;
            const LineSource::Status status = m_source.nextLine(line);
            if (status == LineSource::kEnded) {
                // The input ended inside a prompt: the command is cancelled and the script failed.
                reportError(_T("*Cancel* (end of input)"));
                // The stack is empty when a prompt is asked outside runCommand, for example by
                // work given to runAs.
                if (!m_cancelled.empty()) m_cancelled.back() = true;
                return RTCAN;
            }
            if (status == LineSource::kCancelled) {
                show(_T("*Cancel*\n"));
                if (!m_cancelled.empty()) m_cancelled.back() = true;
                return RTCAN;
            }
            if (!line.empty() && line.back() == _T('\r')) line.pop_back();
            m_pending = line;
            // Set for an empty line too, so that pressing Enter alone reaches the command as an
            // empty reply.
            m_havePending = true;
            takeToken(allowBlanks, reply);
        }
        show(_T(" ") + reply + _T("\n"));
        if (reply == _T("^C") || reply == _T("\x1b")) {
            show(_T("*Cancel*\n"));
            if (!m_cancelled.empty()) m_cancelled.back() = true;
            return RTCAN;
        }
        // A transparent command may run inside a prompt; the prompt is asked again after it.
        if (reply.size() > 1 && reply[0] == _T('\'')) {
            AcEdCommand* command = acedRegCmds->lookupCmd(reply.c_str() + 1);
            if (command && (command->commandFlags() & ACRX_CMD_TRANSPARENT)) {
                // The transparent command asks its own questions; this prompt is asked again after.
                const bool pointPrompt = m_pointPrompt;
                // Cleared so that wantsPoint() does not answer for the outer prompt while the
                // inner command asks its own; put back before the prompt is repeated.
                m_pointPrompt = false;
                runCommand(*command);
                m_pointPrompt = pointPrompt;
                continue;
            }
        }
        return RTNORM;
    }
}

int CommandProcessor::readPoint(const TString& prompt, TString& reply)
{
    const bool outer = m_pointPrompt;
    m_pointPrompt = true;
    const int status = readReply(prompt, false, reply);
    m_pointPrompt = outer;
    return status;
}

void CommandProcessor::runCommand(const AcEdCommand& command)
{
    const TString name = command.globalName;
    AcEditor* editor = acedEditor;
    beginRecording(cadtext::ToUtf8(name));
    m_cancelled.push_back(false);
    acDocManager->enterCommand();
    editor->sendCommandWillStart(name.c_str());
    bool failed = false;
    // Nothing thrown by the command leaves this block, so leaveCommand, the pop of m_cancelled,
    // the closing notification and endRecording still follow.
    try {
        command.functionAddr()();
    } catch (const std::exception& error) {
        failed = true;
        reportError(TString(_T("Command failed: ")) + name + _T(": ") + cadtext::FromUtf8(error.what()));
    } catch (...) {
        failed = true;
        reportError(TString(_T("Command failed: ")) + name);
    }
    acDocManager->leaveCommand();
    // Read before the pop. readReply sets this flag, so a command that returns normally after a
    // cancelled prompt still counts as cancelled.
    const bool cancelled = m_cancelled.back();
    m_cancelled.pop_back();
    if (failed) editor->sendCommandFailed(name.c_str());
    else if (cancelled) editor->sendCommandCancelled(name.c_str());
    else editor->sendCommandEnded(name.c_str());
    // What the reactors print as it ends belongs to it too.
    endRecording(failed, cancelled);
}

// One line can hold several commands: whatever the prompts of the first leave over is read as the
// next name. With "A 1 B", where A asks once, "1" is its reply and B runs after it.
void CommandProcessor::executeLine(const TString& line)
{
    m_pending = line;
    m_havePending = true;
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
        if (!m_atLineStart) show(_T("\n"));
        show(_T("Command: ") + name + _T("\n"));
        TString lookup = name;
        if (lookup[0] == _T('\'') || lookup[0] == _T('_')) lookup = lookup.substr(1);
        AcEdCommand* command = acedRegCmds->lookupCmd(lookup.c_str());
        if (!command) {
            // Nothing runs, but a recording is still made so that the listener hears of the
            // unknown name and the error text lands in its messages.
            beginRecording(cadtext::ToUtf8(lookup));
            reportError(_T("Unknown command \"") + lookup + _T("\"."));
            endRecording(false, false, true);
            // The remaining words were meant as replies to the missing command and must not be run
            // as commands themselves.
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
    // A cancel ends the loop just as the end of input does, since only kLine goes on.
    while (!m_quit && m_source.nextLine(line) == LineSource::kLine) {
        if (!line.empty() && line.back() == _T('\r')) line.pop_back();
        executeLine(line);
    }
    if (!m_atLineStart) show(_T("\n"));
    return m_errors == 0;
}

LineSource::Status ScriptLines::nextLine(TString& line)
{
    // Once the lines are used up, each further call gives kEnded again, so a prompt still open
    // then is cancelled by readReply.
    if (m_next >= m_lines.size()) return kEnded;
    line = cadtext::FromUtf8(m_lines[m_next++]);
    return kLine;
}
