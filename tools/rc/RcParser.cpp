/*
 * Reads the token list by recursive descent and fills the script with dialogs, strings and images.
 * CompileScriptFile and CompileScriptText run the lexer first and then ParseScript, which starts a
 * Parser for one pass; Run picks a method for each statement, and the shared helpers read numbers,
 * styles and strings and move the position on. A method that fails records the error at a token
 * and returns false, which its callers pass up, so parsing stops at the first error. Finished
 * resources are added to the script one at a time, so after a failure it may hold those that came
 * earlier.
 */
#include "RcParser.h"

#include "RcImages.h"
#include "RcSymbols.h"
#include "winresrc.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace rc {
namespace {

std::string Upper(std::string text)
{
    // The lambda takes unsigned char because toupper is undefined for negative values, which bytes
    // of UTF-8 text would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The window classes a template may name, as the framework spells them.
std::string CanonicalClass(const std::string& name)
{
    static const char* const known[] = {"Button", "Static", "Edit", "ListBox", "ComboBox", "ScrollBar",
                                        "SysListView32"};
    for (const char* candidate : known) {
        // Compared without regard to case, so "BUTTON" comes back as "Button". A class not in the
        // list is returned as the script spells it.
        if (Upper(candidate) == Upper(name)) return candidate;
    }
    return name;
}

// A typed control statement: its class, default style, and whether it starts with a caption.
struct ControlKind {
    const char* keyword;
    const char* className;
    uint32_t style;
    bool hasText;
};

// Keywords must be in capitals, since Control compares them with the upper-cased word. The styles
// are only what sets each kind apart; Control adds WS_CHILD and WS_VISIBLE to all of them. An
// entry with hasText false goes straight from the keyword to the control id.
constexpr ControlKind kControlKinds[] = {
    {"LTEXT", "Static", SS_LEFT | WS_GROUP, true},
    {"CTEXT", "Static", SS_CENTER | WS_GROUP, true},
    {"RTEXT", "Static", SS_RIGHT | WS_GROUP, true},
    {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"GROUPBOX", "Button", BS_GROUPBOX, true},
    {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP, true},
    {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"RADIOBUTTON", "Button", BS_RADIOBUTTON, true},
    {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON, true},
    {"EDITTEXT", "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", "ListBox", LBS_NOTIFY | WS_BORDER, false},
};

// Options a resource statement may carry after its type; they mean nothing here.
bool IsMemoryOption(const std::string& word)
{
    static const std::set<std::string> options{"DISCARDABLE", "PRELOAD", "LOADONCALL", "MOVEABLE",
                                               "FIXED", "PURE", "IMPURE", "SHARED", "NONSHARED"};
    return options.count(Upper(word)) > 0;
}

// A style as the script changes it, kept apart from the defaults until these are known. Apply
// clears last, so that NOT can remove a default bit: with defaults 0110, set 1000 and cleared 0010
// the result is 1110 without 0010, which is 1100. Parser::Style keeps a bit from being in both
// fields.
struct StyleValue {
    uint32_t set = 0;
    uint32_t cleared = 0;
    uint32_t Apply(uint32_t defaults) const { return (defaults | set) & ~cleared; }
};

// Holds references to the tokens, the script and the error, so all three must outlive it. The
// token list does not change during the parse, so references returned by Peek and Next stay good
// after the position moves on.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, RcScript& script, RcError& error)
        : m_tokens(tokens), m_script(script), m_error(error)
    {
    }

    bool Run()
    {
        while (Peek().kind != TokenKind::End) {
            // STRINGTABLE and LANGUAGE have no id in front, so they must be recognised before
            // Number would try to read them as one.
            if (IsWord(Peek(), "STRINGTABLE")) {
                if (!StringTable()) return false;
                continue;
            }
            if (IsWord(Peek(), "LANGUAGE")) {
                Next();
                int64_t ignored = 0;
                if (!Number(ignored, "language") || !Comma() || !Number(ignored, "sub-language")) return false;
                continue;
            }
            const Token& first = Peek();
            // Two names in a row, the first without a value, mean that a resource was given a name
            // nobody defined. Caught here, it gets a clearer message than the "unknown name" that
            // Number would give.
            if (first.kind == TokenKind::Identifier && IsUndefinedName(first) && Peek(1).kind == TokenKind::Identifier) {
                return Fail(first, "resource name " + first.text + " is not defined as a number");
            }
            int64_t id = 0;
            if (!Number(id, "resource id")) return false;
            // The range also makes the narrowing casts to int below lossless.
            if (id < 1 || id > 65535) return Fail(first, "resource id " + std::to_string(id) + " out of 1..65535");
            const Token& type = Peek();
            if (type.kind != TokenKind::Identifier) return Fail(type, "expected a resource type after the id");
            const std::string word = Upper(type.text);
            Next();
            // Both spellings share one grammar, so a plain DIALOG may also use the extended
            // fields, such as the font weight.
            if (word == "DIALOGEX" || word == "DIALOG") {
                if (!Dialog(static_cast<int>(id), first.line)) return false;
            } else if (word == "BITMAP" || word == "ICON") {
                if (!Image(static_cast<int>(id), word == "BITMAP" ? RcImageKind::Bitmap : RcImageKind::Icon, first)) {
                    return false;
                }
            } else {
                return Fail(type, "unsupported resource type " + type.text);
            }
        }
        return true;
    }

private:
    const Token& Peek(size_t ahead = 0) const
    {
        // Looking past the end gives the last token, the End token. The list must not be empty, or
        // size() - 1 would wrap around; ParseScript refuses that case.
        return m_tokens[std::min(m_position + ahead, m_tokens.size() - 1)];
    }
    const Token& Next()
    {
        const Token& token = Peek();
        // The position never leaves the End token, so Next returns it again and again. A loop that
        // reads up to a closing word must therefore stop on End itself or call something that
        // fails on it.
        if (m_position < m_tokens.size() - 1) ++m_position;
        return token;
    }
    static bool IsWord(const Token& token, const char* word)
    {
        // The word to compare with must be given in capitals.
        return token.kind == TokenKind::Identifier && Upper(token.text) == word;
    }
    static bool IsPunct(const Token& token, char c)
    {
        return token.kind == TokenKind::Punct && token.text[0] == c;
    }
    static bool IsUndefinedName(const Token& token)
    {
        int64_t ignored = 0;
        return !LookUpSymbol(token.text, ignored);
    }
    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const Token& at, std::string message)
    {
        m_error = {at.file, at.line, std::move(message)};
        return false;
    }
    static std::string Describe(const Token& token)
    {
        switch (token.kind) {
        case TokenKind::End: return "the end of the file";
        case TokenKind::String: return "\"" + token.text + "\"";
        default: return "'" + token.text + "'";
        }
    }
    bool Comma()
    {
        if (IsPunct(Peek(), ',')) {
            Next();
            return true;
        }
        return Fail(Peek(), "expected ',' but found " + Describe(Peek()));
    }
    bool Begin()
    {
        // Braces and BEGIN/END mean the same, and the closing form is not matched against the
        // opening one.
        if (IsPunct(Peek(), '{') || IsWord(Peek(), "BEGIN")) {
            Next();
            return true;
        }
        return Fail(Peek(), "expected BEGIN but found " + Describe(Peek()));
    }
    bool AtEnd() const { return IsPunct(Peek(), '}') || IsWord(Peek(), "END"); }

    bool Primary(int64_t& value, const char* what)
    {
        // The token is consumed before it is known to fit, so errors are reported at this
        // reference and not at Peek.
        const Token& token = Next();
        if (token.kind == TokenKind::Number) {
            value = token.number;
            return true;
        }
        if (token.kind == TokenKind::Identifier) {
            // Tested before the name is looked up, so that NOT outside a style is explained and
            // not called an unknown name.
            if (IsWord(token, "NOT")) return Fail(token, std::string("NOT is only allowed in a style, not in the ") + what);
            if (LookUpSymbol(token.text, value)) return true;
            return Fail(token, "unknown name " + token.text + " in the " + what);
        }
        if (IsPunct(token, '(')) {
            if (!Expression(value, what)) return false;
            if (!IsPunct(Peek(), ')')) return Fail(Peek(), "expected ')' but found " + Describe(Peek()));
            Next();
            return true;
        }
        // The sign applies to the next primary alone, so -2 + 5 is 3. The complement is taken in
        // 64 bits: ~1 is -2, and the cast in Style cuts it to 0xFFFFFFFE.
        if (IsPunct(token, '-') || IsPunct(token, '~')) {
            int64_t operand = 0;
            if (!Primary(operand, what)) return false;
            value = IsPunct(token, '-') ? -operand : ~operand;
            return true;
        }
        return Fail(token, std::string("expected the ") + what + " but found " + Describe(token));
    }
    bool Additive(int64_t& value, const char* what)
    {
        if (!Primary(value, what)) return false;
        // Works from left to right: 10 - 3 - 2 is 7 and then 5.
        while (IsPunct(Peek(), '+') || IsPunct(Peek(), '-')) {
            const bool plus = IsPunct(Next(), '+');
            int64_t operand = 0;
            if (!Primary(operand, what)) return false;
            value = plus ? value + operand : value - operand;
        }
        return true;
    }
    bool Expression(int64_t& value, const char* what)
    {
        if (!Additive(value, what)) return false;
        // '|' binds more loosely than '+' and '-': 1 | 2 + 4 is 1 | 6, which is 7.
        while (IsPunct(Peek(), '|')) {
            Next();
            int64_t operand = 0;
            if (!Additive(operand, what)) return false;
            value |= operand;
        }
        return true;
    }
    bool Number(int64_t& value, const char* what) { return Expression(value, what); }
    bool Coordinate(int& value, const char* what)
    {
        // Remembered before reading, so that a range error points to the start of the expression
        // and not to whatever follows it.
        const Token& at = Peek();
        int64_t number = 0;
        if (!Number(number, what)) return false;
        // Limits the value to a signed 16-bit number; Size narrows this further to 0 to 32767.
        if (number < -32768 || number > 32767) return Fail(at, std::string("the ") + what + " is out of range");
        value = static_cast<int>(number);
        return true;
    }
    bool Size(int& value, const char* what)
    {
        const Token& at = Peek();
        if (!Coordinate(value, what)) return false;
        if (value < 0) return Fail(at, std::string("the ") + what + " is negative");
        return true;
    }
    // A style: bits joined by '|', where "NOT bit" takes a bit away, also one the statement sets by default.
    bool Style(StyleValue& style)
    {
        for (;;) {
            if (IsWord(Peek(), "NOT")) {
                Next();
                int64_t bits = 0;
                if (!Primary(bits, "style")) return false;
                // The last mention of a bit wins, because each branch also removes it from the
                // other field: "4 | NOT 4" ends with 4 cleared, "NOT 4 | 4" with 4 set.
                style.cleared |= static_cast<uint32_t>(bits);
                style.set &= ~static_cast<uint32_t>(bits);
            } else {
                int64_t bits = 0;
                // Additive and not Expression, because Expression would swallow the following '|'
                // and then fail on a NOT behind it.
                if (!Additive(bits, "style")) return false;
                style.set |= static_cast<uint32_t>(bits);
                style.cleared &= ~static_cast<uint32_t>(bits);
            }
            if (!IsPunct(Peek(), '|')) return true;
            Next();
        }
    }
    bool Text(std::string& text, const char* what)
    {
        const Token& token = Next();
        if (token.kind != TokenKind::String) return Fail(token, std::string("expected the ") + what + " as a string but found " + Describe(token));
        text = token.text;
        return true;
    }

    bool Dialog(int id, int line)
    {
        // Compared before the body is read, with the dialogs finished so far. The id also forms
        // the name of the item table in the generated source, so a second dialog with the same id
        // would define that table twice.
        for (const RcDialog& other : m_script.dialogs) {
            if (other.id == id) return Fail(Peek(), "dialog " + std::to_string(id) + " is defined twice");
        }
        // Built in a local and added only after END, so a dialog that fails halfway never gets
        // into the script.
        RcDialog dialog;
        dialog.id = id;
        dialog.line = line;
        while (Peek().kind == TokenKind::Identifier && IsMemoryOption(Peek().text)) Next();
        if (!Coordinate(dialog.x, "dialog x") || !Comma() || !Coordinate(dialog.y, "dialog y") || !Comma() ||
            !Size(dialog.cx, "dialog width") || !Comma() || !Size(dialog.cy, "dialog height")) {
            return false;
        }
        // The help id is checked for form and then dropped.
        if (IsPunct(Peek(), ',')) {
            Next();
            int64_t helpId = 0;
            if (!Number(helpId, "help id")) return false;
        }
        bool styleGiven = false;
        StyleValue style;
        StyleValue exStyle;
        bool hasCaption = false;
        bool hasFont = false;
        // Options may come in any order, and a repeated STYLE adds to the earlier one. At the end
        // of the tokens Next gives End, which matches no option and fails, so a missing BEGIN
        // cannot loop forever.
        while (!IsPunct(Peek(), '{') && !IsWord(Peek(), "BEGIN")) {
            const Token& option = Next();
            const std::string word = option.kind == TokenKind::Identifier ? Upper(option.text) : std::string();
            if (word == "STYLE") {
                styleGiven = true;
                if (!Style(style)) return false;
            } else if (word == "EXSTYLE") {
                if (!Style(exStyle)) return false;
            } else if (word == "CAPTION") {
                hasCaption = true;
                if (!Text(dialog.caption, "caption")) return false;
            } else if (word == "FONT") {
                hasFont = true;
                if (!Size(dialog.fontPointSize, "font size") || !Comma() || !Text(dialog.fontFace, "font name")) return false;
                if (dialog.fontPointSize == 0) return Fail(option, "font size 0");
                // Weight, italic flag and character set are nested because each may only follow
                // the one before it. The character set is read and not kept.
                if (IsPunct(Peek(), ',')) {
                    Next();
                    if (!Size(dialog.fontWeight, "font weight")) return false;
                    int italic = 0;
                    if (IsPunct(Peek(), ',')) {
                        Next();
                        if (!Size(italic, "italic flag")) return false;
                    }
                    dialog.fontItalic = italic != 0;
                    if (IsPunct(Peek(), ',')) {
                        Next();
                        int charset = 0;
                        if (!Size(charset, "character set")) return false;
                    }
                }
            } else if (word == "LANGUAGE") {
                int64_t ignored = 0;
                if (!Number(ignored, "language") || !Comma() || !Number(ignored, "sub-language")) return false;
            } else if (word == "CHARACTERISTICS" || word == "VERSION") {
                int64_t ignored = 0;
                if (!Number(ignored, "number")) return false;
            } else if (word == "MENU" || word == "CLASS") {
                return Fail(option, "dialog option " + option.text + " is not supported");
            } else {
                return Fail(option, "unknown dialog option " + Describe(option));
            }
        }
        // The fallback applies only when there is no STYLE at all; once one is given, the dialog
        // gets just the bits it names.
        dialog.style = styleGiven ? style.Apply(0) : static_cast<uint32_t>(WS_POPUP | WS_BORDER | WS_SYSMENU);
        // Added after Apply, so a CAPTION statement brings the title bar even when the style says
        // NOT WS_CAPTION. The font bit below works the same way for FONT.
        if (hasCaption) dialog.style |= static_cast<uint32_t>(WS_CAPTION);
        if (hasFont) dialog.style |= static_cast<uint32_t>(DS_SETFONT);
        dialog.exStyle = exStyle.Apply(0);
        if (!Begin()) return false;
        while (!AtEnd()) {
            // Control would fail on End too, but could not say which dialog was left open.
            if (Peek().kind == TokenKind::End) return Fail(Peek(), "dialog " + std::to_string(id) + " has no END");
            if (!Control(dialog)) return false;
        }
        Next();
        m_script.dialogs.push_back(std::move(dialog));
        return true;
    }

    // The caption of a control: a string, or the number of the image a picture shows.
    bool ControlText(RcControl& control)
    {
        // A string sets text and leaves textOrdinal alone; a number does the reverse, for a
        // control whose picture is an image resource.
        if (Peek().kind == TokenKind::String) {
            control.text = Next().text;
            return true;
        }
        int64_t ordinal = 0;
        const Token& at = Peek();
        if (!Number(ordinal, "control text")) return false;
        if (ordinal < 0 || ordinal > 65535) return Fail(at, "image id out of range");
        control.textOrdinal = static_cast<int>(ordinal);
        return true;
    }
    bool ControlId(RcControl& control)
    {
        const Token& at = Peek();
        int64_t id = 0;
        if (!Number(id, "control id")) return false;
        // -1 is allowed besides the 16-bit range, as the usual id of controls that are not
        // addressed one by one.
        if (id < -1 || id > 65535) return Fail(at, "control id " + std::to_string(id) + " out of range");
        control.id = static_cast<int>(id);
        return true;
    }
    bool Rectangle(RcControl& control, bool sizeOptional)
    {
        if (!Coordinate(control.x, "control x") || !Comma() || !Coordinate(control.y, "control y")) return false;
        // ICON may stop after x and y; cx and cy then keep the values the control was created
        // with.
        if (sizeOptional && !IsPunct(Peek(), ',')) return true;
        return Comma() && Size(control.cx, "control width") && Comma() && Size(control.cy, "control height");
    }

    bool Control(RcDialog& dialog)
    {
        // Three forms meet here. CONTROL names its class and has the style before the rectangle,
        // ICON and the keywords in kControlKinds have an optional style after it. Each form fills
        // control, style, exStyle and defaults, and the common end of the method turns them into
        // the finished control.
        const Token& statement = Next();
        if (statement.kind != TokenKind::Identifier) return Fail(statement, "expected a control but found " + Describe(statement));
        const std::string word = Upper(statement.text);
        RcControl control;
        control.line = statement.line;
        StyleValue style;
        StyleValue exStyle;
        // Stays 0 for CONTROL, which has to spell out its style in full apart from the two bits
        // added for every control.
        uint32_t defaults = 0;
        if (word == "CONTROL") {
            if (!ControlText(control) || !Comma() || !ControlId(control) || !Comma()) return false;
            const Token& classToken = Next();
            // The class may be quoted or a bare word, so "Button" and BUTTON give the same result
            // through CanonicalClass.
            if (classToken.kind == TokenKind::String || classToken.kind == TokenKind::Identifier) {
                control.className = CanonicalClass(classToken.text);
            } else {
                return Fail(classToken, "expected the control's class but found " + Describe(classToken));
            }
            if (!Comma() || !Style(style) || !Comma() || !Rectangle(control, false)) return false;
            if (IsPunct(Peek(), ',')) {
                Next();
                if (!Style(exStyle)) return false;
            }
        } else if (word == "ICON") {
            control.className = "Static";
            defaults = SS_ICON;
            // The rectangle's size may be left out, but a style can then no longer follow: the
            // comma after y is taken as the start of the width.
            if (!ControlText(control) || !Comma() || !ControlId(control) || !Comma() || !Rectangle(control, true)) return false;
            if (IsPunct(Peek(), ',')) {
                Next();
                if (!Style(style)) return false;
                if (IsPunct(Peek(), ',')) {
                    Next();
                    if (!Style(exStyle)) return false;
                }
            }
        } else {
            const ControlKind* kind = nullptr;
            for (const ControlKind& candidate : kControlKinds) {
                if (word == candidate.keyword) kind = &candidate;
            }
            if (!kind) return Fail(statement, "unknown control statement " + statement.text);
            control.className = kind->className;
            defaults = kind->style;
            // EDITTEXT and LISTBOX have no caption field; reading one here would fail on their id.
            if (kind->hasText) {
                if (!Text(control.text, "caption") || !Comma()) return false;
            }
            if (!ControlId(control) || !Comma() || !Rectangle(control, false)) return false;
            if (IsPunct(Peek(), ',')) {
                Next();
                if (!Style(style)) return false;
                if (IsPunct(Peek(), ',')) {
                    Next();
                    if (!Style(exStyle)) return false;
                }
            }
        }
        // The common bits go in as defaults, not after Apply, so that NOT WS_VISIBLE in the script
        // can create a hidden control.
        control.style = style.Apply(defaults | WS_CHILD | WS_VISIBLE);
        control.exStyle = exStyle.Apply(0);
        // IDC_STATIC may repeat within a dialog; any other id must be unique there, so that it
        // picks out one control.
        if (control.id != IDC_STATIC) {
            for (const RcControl& other : dialog.controls) {
                if (other.id == control.id) {
                    return Fail(statement, "control id " + std::to_string(control.id) + " is used twice in dialog " +
                                               std::to_string(dialog.id));
                }
            }
        }
        dialog.controls.push_back(std::move(control));
        return true;
    }

    bool StringTable()
    {
        // Run only looked at the STRINGTABLE word, so it is consumed here.
        Next();
        while (Peek().kind == TokenKind::Identifier && (IsMemoryOption(Peek().text) || IsWord(Peek(), "LANGUAGE"))) {
            // Next takes the word in both cases; only LANGUAGE has two numbers after it, which are
            // read and dropped.
            if (IsWord(Next(), "LANGUAGE")) {
                int64_t ignored = 0;
                if (!Number(ignored, "language") || !Comma() || !Number(ignored, "sub-language")) return false;
            }
        }
        if (!Begin()) return false;
        while (!AtEnd()) {
            const Token& at = Peek();
            if (at.kind == TokenKind::End) return Fail(at, "STRINGTABLE has no END");
            int64_t id = 0;
            if (!Number(id, "string id")) return false;
            // Unlike a resource id, a string id may be 0.
            if (id < 0 || id > 65535) return Fail(at, "string id " + std::to_string(id) + " out of range");
            // The comma between id and text is optional: both 7 "Open" and 7, "Open" are accepted.
            if (IsPunct(Peek(), ',')) Next();
            RcString entry;
            entry.id = static_cast<int>(id);
            entry.line = at.line;
            if (!Text(entry.text, "string")) return false;
            // The host cannot tell an empty entry from a missing one.
            if (entry.text.empty()) return Fail(at, "string " + std::to_string(id) + " is empty");
            // Searches the strings of all tables read so far, not just this one, because they end
            // up in a single list. WriteResourceSource sorts that list by id alone, so unique ids
            // are also what makes its order definite.
            for (const RcString& other : m_script.strings) {
                if (other.id == entry.id) return Fail(at, "string " + std::to_string(id) + " is defined twice");
            }
            m_script.strings.push_back(std::move(entry));
        }
        Next();
        return true;
    }

    bool Image(int id, RcImageKind kind, const Token& first)
    {
        while (Peek().kind == TokenKind::Identifier && IsMemoryOption(Peek().text)) Next();
        // Kept from before Text moves on, since its file gives the base folder below and an error
        // about the image should point to the file name.
        const Token& fileToken = Peek();
        std::string file;
        if (!Text(file, "file name")) return false;
        for (const RcImage& other : m_script.images) {
            // Ids are unique per kind: bitmap 5 and icon 5 may both exist, and the generated
            // source calls them kBitmap5 and kIcon5.
            if (other.id == id && other.kind == kind) return Fail(first, "image " + std::to_string(id) + " is defined twice");
        }
        RcImage image;
        image.id = id;
        // Must be set before ReadImageFile, which uses the kind to choose its check.
        image.kind = kind;
        image.line = first.line;
        // A relative name is looked up from the folder of the script or header that holds the
        // statement, not from the folder the tool runs in.
        const std::filesystem::path path = std::filesystem::path(fileToken.file).parent_path() / file;
        std::string message;
        if (!ReadImageFile(path.lexically_normal().string(), image, message)) return Fail(fileToken, message);
        // Images join the lexer's files in the input list, from which the dependency file is
        // written, so that a changed image leads to a rebuild.
        m_script.inputs.push_back(image.path);
        m_script.images.push_back(std::move(image));
        return true;
    }

    const std::vector<Token>& m_tokens;
    // Index of the next unread token; it stays at or below the index of the End token.
    size_t m_position = 0;
    RcScript& m_script;
    RcError& m_error;
};

}  // namespace

bool ParseScript(const std::vector<Token>& tokens, RcScript& script, RcError& error)
{
    // The list must also finish with an End token, as the lexer leaves it, because Run loops until
    // it meets one.
    if (tokens.empty()) {
        error = {"", 0, "no input"};
        return false;
    }
    return Parser(tokens, script, error).Run();
}

bool CompileScriptFile(const std::string& path, const std::vector<std::string>& includeFolders, RcScript& script,
                       RcError& error)
{
    RcLexer lexer(includeFolders);
    std::vector<Token> tokens;
    if (!lexer.Load(path, tokens, error)) return false;
    // Set before parsing, because Image appends to this list; assigned afterwards, it would wipe
    // out the image files. The other lists are only added to, so the script should come in empty.
    script.inputs = lexer.Inputs();
    return ParseScript(tokens, script, error);
}

bool CompileScriptText(const std::string& text, const std::string& name, RcScript& script, RcError& error)
{
    // No include folders here, so an #include is looked up only beside the given name, which need
    // not be a file that exists.
    RcLexer lexer;
    std::vector<Token> tokens;
    if (!lexer.LoadText(text, name, tokens, error)) return false;
    script.inputs = lexer.Inputs();
    return ParseScript(tokens, script, error);
}

}  // namespace rc
