// Runs command lines: finds the command by name, sends the editor's notifications around it, and
// serves its prompts from what follows on the line or from the next lines.
#pragma once

#include <hostapp.h>

#include <standin_os.h>

#include <functional>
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

    int readReply(const TString& prompt, bool allowBlanks, TString& reply) override;
    // A prompt that takes a point ("x,y"), which a click in a drawing can give as well.
    int readPoint(const TString& prompt, TString& reply);
    bool wantsPoint() const { return m_pointPrompt; }
    void print(const TString& text) override;

private:
    void runCommand(const AcEdCommand& command);
    bool takeToken(bool allowBlanks, TString& token);

    LineSource& m_source;
    std::function<void(const std::string&)> m_output;
    TString m_pending;  // the rest of the current line, not yet consumed
    bool m_havePending = false;
    std::vector<bool> m_cancelled;  // one entry per running command, innermost last
    int m_errors = 0;
    bool m_quit = false;
    bool m_atLineStart = true;
    bool m_pointPrompt = false;
};
