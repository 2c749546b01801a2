// Answers the prompts of a command run from the test: each step waits until the command line
// shows a prompt holding its text, then acts (types, clicks, presses Esc). The command runs in a
// nested event loop, so the steps are driven by a timer that ticks inside it.
#pragma once

#include <CommandLineWidget.h>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace hostwindow {

class ScriptedInput : public QObject {
public:
    struct Step {
        QString prompt;
        std::function<void()> act;
    };

    ScriptedInput(CommandLineWidget* commandLine, std::vector<Step> steps) : m_commandLine(commandLine), m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &ScriptedInput::tick);
        m_timer.start(1);
        m_clock.start();
    }
    bool finished() const { return m_next == m_steps.size(); }

private:
    void tick()
    {
        if (finished()) {
            m_timer.stop();
            return;
        }
        if (m_clock.elapsed() > 5000) {
            // A prompt that never came: end the command instead of hanging the test.
            m_timer.stop();
            m_commandLine->cancel();
            return;
        }
        if (!m_commandLine->isWaiting() || !m_commandLine->prompt().contains(m_steps[m_next].prompt)) return;
        m_steps[m_next++].act();
    }

    CommandLineWidget* m_commandLine;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

}  // namespace hostwindow
