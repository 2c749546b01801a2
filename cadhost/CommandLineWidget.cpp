/*
 * Shows printed text in a history and passes entered lines to a waiting nextLine() or, when none
 * waits, out through commandEntered. nextLine() holds its caller in a local event loop, and a
 * non-null m_loop is the mark that a prompt waits; reply(), cancel() and endInput() set m_status
 * before they quit that loop. The label shows the text printed since the last line break, so a
 * prompt must be printed through appendOutput().
 */
#include "CommandLineWidget.h"

#include <QEventLoop>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kHistoryLines = 5000;

}  // namespace

CommandLineWidget::CommandLineWidget(QWidget* parent)
    : QWidget(parent), m_history(new QPlainTextEdit(this)), m_prompt(new QLabel(this)), m_input(new QLineEdit(this))
{
    m_history->setReadOnly(true);
    m_history->setMaximumBlockCount(kHistoryLines);
    m_history->setFocusPolicy(Qt::NoFocus);
    m_history->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_input->installEventFilter(this);
    m_input->setObjectName(QStringLiteral("commandInput"));
    connect(m_input, &QLineEdit::returnPressed, this, &CommandLineWidget::enter);

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(m_prompt);
    line->addWidget(m_input, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_history, 1);
    layout->addLayout(line);
    showPrompt();
}

QString CommandLineWidget::prompt() const
{
    return m_prompt->text();
}

void CommandLineWidget::showPrompt()
{
    m_prompt->setText(isWaiting() ? m_currentLine.trimmed() : QStringLiteral("Command:"));
}

void CommandLineWidget::appendOutput(const QString& text)
{
    if (text.isEmpty()) return;
    // textCursor() returns a copy, so inserting at the end does not move the user's own selection
    // in the history.
    QTextCursor end = m_history->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    m_history->verticalScrollBar()->setValue(m_history->verticalScrollBar()->maximum());
    const qsizetype lineBreak = text.lastIndexOf(u'\n');
    // Printing "done\nSelect" leaves "Select", and a following " next:" makes it "Select next:";
    // text that ends in a line break leaves it empty.
    m_currentLine = lineBreak < 0 ? m_currentLine + text : text.mid(lineBreak + 1);
    if (isWaiting()) {
        showPrompt();
        return;
    }
    // A command at work processes no events: each line it ends shows at once, the answered
    // prompt above all, as the host's command line shows it.
    if (lineBreak < 0 || !isVisible()) return;
    if (QLayout* lines = layout()) lines->activate();  // the prompt's label may have a new width
    repaint();
}

CommandLineWidget::Status CommandLineWidget::nextLine(TString& line)
{
    if (m_ended) return kEnded;
    QEventLoop loop;
    // Set before showPrompt(), which asks isWaiting(), and cleared right after exec(), because it
    // points to a local object.
    m_loop = &loop;
    m_status = kEnded;  // unless a reply or Esc says otherwise: the application is quitting
    showPrompt();
    m_input->setFocus();
    loop.exec();
    m_loop = nullptr;
    showPrompt();
    if (m_status == kLine) line = cadtext::FromUtf8(m_reply.toStdString());
    return m_status;
}

void CommandLineWidget::reply(const QString& text)
{
    if (!m_loop) {
        if (!text.trimmed().isEmpty()) emit commandEntered(text);
        return;
    }
    m_reply = text;
    m_status = kLine;
    m_loop->quit();
}

void CommandLineWidget::cancel()
{
    if (!m_loop) {
        m_input->clear();
        return;
    }
    m_status = kCancelled;
    m_loop->quit();
}

void CommandLineWidget::endInput()
{
    // Kept even when no prompt waits, so that a later nextLine() returns kEnded at once instead of
    // starting a loop nobody would end.
    m_ended = true;
    if (!m_loop) return;
    m_status = kEnded;
    m_loop->quit();
}

void CommandLineWidget::enter()
{
    const QString text = m_input->text();
    m_input->clear();
    if (!text.trimmed().isEmpty() && (m_recall.isEmpty() || m_recall.back() != text)) m_recall << text;
    // One past the newest entry, so the first Up lands on the line just entered.
    m_recallAt = m_recall.size();
    // Comes last because slots connected to commandEntered may run before this returns; the input
    // line is already empty by then.
    reply(text);
}

void CommandLineWidget::recall(int step)
{
    if (m_recall.isEmpty()) return;
    // The upper limit is the size, not the last index: with three entries, position 3 stands for
    // the empty line below the newest, and Up from there gives entry 2.
    m_recallAt = std::clamp<qsizetype>(m_recallAt + step, 0, m_recall.size());
    m_input->setText(m_recallAt < m_recall.size() ? m_recall[m_recallAt] : QString());
}

bool CommandLineWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up: recall(-1); return true;
        case Qt::Key_Down: recall(+1); return true;
        case Qt::Key_Escape: cancel(); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
