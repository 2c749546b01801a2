// Runs command lines: finds the command by name, sends the editor's notifications around it, and
// serves its prompts from what follows on the line or from the next lines.
#pragma once

#include <hostapp.h>

#include <standin_os.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AcEdCommand;

// Where lines come from: a script or standard input in the console, the input line in the window.
class LineSource {
public:
    enum Status {
        kLine,       // a line was entered
        kCancelled,  // the user cancelled the prompt (Esc): the command ends, the input goes on
        kEnded,      // no more input (end of the script, the window closes)
    };
    virtual ~LineSource() = default;
    virtual Status nextLine(TString& line) = 0;
};

// A script held in memory, its lines in UTF-8: what a program that drives the console host runs.
class ScriptLines : public LineSource {
public:
    explicit ScriptLines(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    Status nextLine(TString& line) override;

private:
    std::vector<std::string> m_lines;
    size_t m_next = 0;
};

// What one command came to, as the host saw it run: how it ended, what it said and which drawings
// it opened. A script's caller reads this rather than the command line's text. Texts are UTF-8.
struct CommandOutcome {
    enum End {
        kEnded,      // it ran to its end
        kCancelled,  // a prompt was cancelled (Esc, ^C, or the input ended inside it)
        kFailed,     // it threw, it reported that it failed, or the host reported an error while it ran
        kUnknown,    // no command has that name: nothing ran
    };
    std::string name;  // the command's global name; for kUnknown, the name asked for
    End end = kEnded;
    // What it printed, line by line as the command line ends up showing it, and the errors the host
    // reported about it; not the prompts and replies, blank lines, or lines written to be rewritten
    // in place (progress).
    std::vector<std::string> messages;
    // The documents it opened that are still open when it ends, by file name, in the order opened.
    std::vector<std::string> openedDocuments;
};

class CommandProcessor : public arx::CommandLine {
public:
    CommandProcessor(LineSource& source, std::function<void(const std::string&)> output);
    ~CommandProcessor() override;

    // Runs every line of the source; false when a line failed or the input ended inside a prompt.
    bool runAll();
    // Runs one command line (a command name, then its replies).
    void executeLine(const TString& line);
    // True while a command runs (its prompts read from the source).
    bool isRunning() const { return !m_cancelled.empty(); }
    void requestQuit() { m_quit = true; }
    bool quitRequested() const { return m_quit; }
    bool hadErrors() const { return m_errors > 0; }
    void reportError(const TString& message);

    // Runs work that speaks on the command line outside any command line (a module loaded before
    // the first one) and records its outcome under the name given, as if that command had run it.
    void runAs(const std::string& name, const std::function<void()>& work);
    // The outcome of the command that ended last (a transparent one ends before the one it ran in);
    // null before the first.
    const CommandOutcome* lastOutcome() const { return m_lastOutcome.get(); }
    // Told every outcome as its command ends.
    void setOutcomeListener(std::function<void(const CommandOutcome&)> listener) { m_outcomeListener = std::move(listener); }

    int readReply(const TString& prompt, bool allowBlanks, TString& reply) override;
    // A prompt that takes a point ("x,y"), which a click in a drawing can give as well.
    int readPoint(const TString& prompt, TString& reply);
    bool wantsPoint() const { return m_pointPrompt; }
    void print(const TString& text) override;
    // A failure the command itself reports, after saying why: counted as a reported error.
    void noteCommandFailure() override;

private:
    // A command being recorded: what it printed so far, the errors reported while it ran, and the
    // document count when it started.
    struct Recording {
        CommandOutcome outcome;
        std::string text;
        int errors = 0;
        unsigned long long documentsOpenedBefore = 0;
    };

    void runCommand(const AcEdCommand& command);
    bool takeToken(bool allowBlanks, TString& token);
    // The host's own text (prompts, replies, the command echo): shown, never a command's message.
    void show(const TString& text);
    void beginRecording(const std::string& name);
    // Ends the innermost recording; its end comes from how the command ended and what it reported.
    void endRecording(bool threw, bool cancelled, bool unknown = false);

    LineSource& m_source;
    std::function<void(const std::string&)> m_output;
    TString m_pending;  // the rest of the current line, not yet consumed
    bool m_havePending = false;
    std::vector<bool> m_cancelled;  // one entry per running command, innermost last
    int m_errors = 0;
    bool m_quit = false;
    bool m_atLineStart = true;
    bool m_pointPrompt = false;
    std::vector<Recording> m_recordings;  // one per command being recorded, innermost last
    std::unique_ptr<CommandOutcome> m_lastOutcome;
    std::function<void(const CommandOutcome&)> m_outcomeListener;
};
