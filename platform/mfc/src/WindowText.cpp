/*
 * Sets and reads a window's text, keeping the copy in the record apart from what the Qt widget
 * shows. Setting stores the text first and then shapes it for the kind of window. Reading takes an
 * edit box's content from its widget, where the user may have typed, and everything else from the
 * record. Multi-line edits hold LF inside Qt and CR LF outside, so both directions convert.
 */
#include "WindowText.h"

#include "QtText.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace cadmfc {
namespace {

// A static text shows "&x" as x (the platform underlines it) and "&&" as one ampersand.
QString WithoutMnemonics(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the ampersand and takes the next character as it is: "A&&B" becomes "A&B" and
        // "&Open" becomes "Open". An ampersand at the very end has nothing to mark and stays.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

}  // namespace

void ApplyText(WindowRecord& record, const std::basic_string<TCHAR>& text)
{
    // Stored before the widget check, so the text can be read back even when no widget shows it.
    record.text = text;
    QWidget* widget = record.widget;
    if (!widget) return;
    const QString qtext = ToQString(text);
    switch (record.kind) {
    case WindowKind::Static:
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(record.style & SS_NOPREFIX ? qtext : WithoutMnemonics(qtext));
        break;
    case WindowKind::PushButton:
    case WindowKind::CheckBox:
    case WindowKind::RadioButton:
    case WindowKind::OwnerDrawButton:
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(qtext);
        break;
    case WindowKind::GroupBox:
        if (auto* box = qobject_cast<QGroupBox*>(widget)) box->setTitle(qtext);
        break;
    case WindowKind::Edit:
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->setText(qtext);
            // setText leaves the cursor at the end, which would scroll a long text to its tail.
            line->setCursorPosition(0);
        } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
            // The platform's multi-line edit breaks lines at CR LF; a lone LF stays a line break here too.
            QString plain = qtext;
            plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            area->setPlainText(plain);
        }
        break;
    case WindowKind::DockBar:
        if (record.outer) record.outer->setWindowTitle(qtext);
        break;
    case WindowKind::Dialog:
    case WindowKind::Frame:
    case WindowKind::Generic:
        widget->setWindowTitle(qtext);
        break;
    // Other kinds show no text; it lives only in the record.
    default:
        break;
    }
}

std::basic_string<TCHAR> ReadText(const WindowRecord& record)
{
    if (record.kind == WindowKind::Edit && record.widget) {
        if (auto* line = qobject_cast<QLineEdit*>(record.widget.data())) return FromQString(line->text());
        if (auto* area = qobject_cast<QPlainTextEdit*>(record.widget.data())) {
            QString text = area->toPlainText();
            // Each LF becomes CR LF, so "a" LF "b" grows from 3 characters to 4, and a text set
            // with lone LFs reads back longer than it was.
            text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
            return FromQString(text);
        }
    }
    // Also reached by an edit box whose widget is gone, which then answers the text last set.
    return record.text;
}

}  // namespace cadmfc
