#include "TextContent.h"

namespace {

// %%d degree, %%p plus-minus, %%c diameter, %%nnn a character code; %%u and %%o switch under- and
// overlining, which a plain line does not show.
QString ReplaceControlCodes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%' || i + 2 >= text.size() || text[i + 1] != u'%') {
            out += text[i];
            continue;
        }
        const QChar code = text[i + 2].toLower();
        if (code == u'd') out += QChar(0x00B0);
        else if (code == u'p') out += QChar(0x00B1);
        else if (code == u'c') out += QChar(0x2300);
        else if (code == u'%') out += u'%';
        else if (code == u'u' || code == u'o') {
        } else if (code.isDigit()) {
            qsizetype end = i + 2;
            int value = 0;
            while (end < text.size() && end < i + 5 && text[end].isDigit()) value = value * 10 + text[end++].digitValue();
            if (value > 0) out += QChar(value);
            i = end - 1;
            continue;
        } else {
            out += text.mid(i, 3);
        }
        i += 2;
    }
    return out;
}

}  // namespace

QString PlainText(const QString& text)
{
    return ReplaceControlCodes(text);
}

QStringList PlainMTextParagraphs(const QString& contents)
{
    QStringList paragraphs;
    QString current;
    const qsizetype size = contents.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = contents[i];
        if (c == u'{' || c == u'}') continue;  // groups only scope formatting
        if (c == u'\n') {
            paragraphs << current;
            current.clear();
            continue;
        }
        if (c != u'\\' || i + 1 >= size) {
            current += c;
            continue;
        }
        const QChar code = contents[++i];
        switch (code.unicode()) {
        case 'P':
        case 'X':  // a dimension's text above and below the line
            paragraphs << current;
            current.clear();
            break;
        case 'N': break;  // column break
        case '~': current += u' '; break;
        case '\\':
        case '{':
        case '}': current += code; break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k': break;  // under-, over- and strike-through lining on or off
        case 'S': {
            // Stacked text "a^b;", "a/b;" or "a#b;": shown as a fraction on one line.
            qsizetype end = contents.indexOf(u';', i + 1);
            if (end < 0) end = size;
            QString stack = contents.mid(i + 1, end - i - 1);
            stack.replace(u'^', u'/').replace(u'#', u'/');
            current += stack;
            i = end;
            break;
        }
        case 'f':
        case 'F':
        case 'H':
        case 'W':
        case 'Q':
        case 'T':
        case 'A':
        case 'C':
        case 'c':
        case 'p': {
            // Font, height, width, slant, tracking, alignment, colour, paragraph: up to the ';'.
            const qsizetype end = contents.indexOf(u';', i + 1);
            i = end < 0 ? size : end;
            break;
        }
        default: current += u'\\', current += code; break;
        }
    }
    paragraphs << current;
    for (QString& paragraph : paragraphs) paragraph = ReplaceControlCodes(paragraph);
    return paragraphs;
}
