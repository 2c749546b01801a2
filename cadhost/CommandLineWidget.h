// The command line at the bottom of the host window: the history of what was printed, the prompt
// on show and an input line. Up and Down recall earlier inputs, Esc cancels the prompt. While a
// command waits for a reply, a nested event loop keeps the window alive until Enter answers it.
#pragma once

#include "CommandProcessor.h"

#include <QStringList>
#include <QWidget>

class QEventLoop;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CommandLineWidget : public QWidget, public LineSource {
    Q_OBJECT

public:
    explicit CommandLineWidget(QWidget* parent = nullptr);

    Status nextLine(TString& line) override;
    bool isWaiting() const { return m_loop != nullptr; }
    // Answers the prompt on show as if typed, Enter included; with none on show, the text is
    // entered as a command line.
    void reply(const QString& text);
    void cancel();
    // No more input: the window closes. The prompt on show and every later one end.
    void endInput();
    void appendOutput(const QString& text);

    QLineEdit* input() const { return m_input; }
    QPlainTextEdit* history() const { return m_history; }
    QString prompt() const;

signals:
    void commandEntered(const QString& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enter();
    void recall(int step);
    void showPrompt();

    QPlainTextEdit* m_history;
    QLabel* m_prompt;
    QLineEdit* m_input;
    QStringList m_recall;
    qsizetype m_recallAt = 0;
    QEventLoop* m_loop = nullptr;
    Status m_status = kEnded;
    QString m_reply;
    QString m_currentLine;  // printed since the last line break: the prompt while one is on show
    bool m_ended = false;
};
