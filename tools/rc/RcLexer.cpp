/*
 * Turns script text into a flat list of tokens with includes, conditions and macros already worked
 * out, so that the parser meets no preprocessor lines. Load reads the file and hands it to
 * LoadText, which runs Scan; Scan passes a '#' at the start of a line to Directive, and an
 * #include leads through Include back into Scan one level deeper. Macros, the condition stack and
 * the list of input files belong to the lexer and are shared by these nested scans, while the read
 * position is separate for each text. A failure fills the error and returns false up the whole
 * chain.
 */
#include "RcLexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rc {
namespace {

// The top script is depth 0 and files down to depth 16 are read; an #include inside a file at
// depth 16 fails. This ends the recursion when a file includes itself without a guard.
constexpr int kMaxIncludeDepth = 16;

bool ReadFile(const std::string& path, std::string& text)
{
    // Binary mode keeps the bytes as they are, so the '\r' of Windows line ends reaches the
    // scanner, which treats it as blank between tokens. An empty file counts as read, with empty
    // text.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

// Scripts are UTF-8: a byte sequence that is not would end up as garbage on every dialog.
int FirstBadUtf8Line(const std::string& text)
{
    // Lines count from 1, which leaves 0 free to mean that nothing bad was found.
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') ++line;
        // The lead byte tells how many continuation bytes follow, and 9 marks a byte that cannot
        // start a sequence. For 0xC3 0xA9 extra is 1, 0xA9 passes the 10xxxxxx test below, and i
        // moves on by 2.
        const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        // 0xC0 and 0xC1 could only begin an overlong form of an ASCII character.
        if (extra == 9 || c == 0xC0 || c == 0xC1) return line;
        if (extra > 0 && i + extra >= text.size()) return line;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return line;
        }
        i += extra + 1;
    }
    return 0;
}

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits the code into groups of six bits from the right. 0xE9 takes the two-byte branch: 0xC0 | 3
// gives 0xC3 and 0x80 | 0x29 gives 0xA9.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Trim(const std::string& text)
{
    // '\r' has to go too: with Windows line ends it is the last character of a directive, and
    // Directive looks for the closing quote of an #include at the very end.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// The read state of one text. It refers to the text instead of copying it, so the string must
// outlive the scan.
struct RcLexer::Source {
    const std::string& text;
    std::string name;
    size_t pos = 0;
    int line = 1;
};

RcLexer::RcLexer(std::vector<std::string> includeFolders) : m_includeFolders(std::move(includeFolders)) {}

bool RcLexer::Active() const
{
    // The innermost condition is enough, because its taking flag was already combined with that of
    // the enclosing branch when it was pushed.
    return m_conditions.empty() || m_conditions.back().taking;
}

bool RcLexer::Load(const std::string& path, std::vector<Token>& tokens, RcError& error)
{
    std::string text;
    if (!ReadFile(path, text)) {
        error = {path, 0, "cannot read the file"};
        return false;
    }
    return LoadText(text, path, tokens, error);
}

bool RcLexer::LoadText(const std::string& text, const std::string& name, std::vector<Token>& tokens, RcError& error)
{
    m_inputs.push_back(name);
    if (!Scan(text, name, 0, tokens, error)) return false;
    // Checked once, after the top text and its includes are done, because the stack is shared by
    // all of them.
    if (!m_conditions.empty()) {
        error = {name, 0, "#ifdef or #ifndef without #endif"};
        return false;
    }
    Token end;
    end.file = name;
    // The End token borrows the line of the last token, so that an error about a missing END
    // points near the last thing written. The parser depends on this token to know where to stop.
    end.line = tokens.empty() ? 1 : tokens.back().line;
    tokens.push_back(end);
    return true;
}

void RcLexer::Emit(const Token& token, std::vector<Token>& tokens, std::vector<std::string>& expanding)
{
    if (token.kind == TokenKind::Identifier) {
        auto macro = m_macros.find(token.text);
        // A name already being expanded is passed on as it is, otherwise a macro such as #define X
        // X would recurse without end. Replacement tokens go through Emit again, so names defined
        // after the macro itself are still expanded when it is used.
        if (macro != m_macros.end() && std::find(expanding.begin(), expanding.end(), token.text) == expanding.end()) {
            expanding.push_back(token.text);
            // The loop works on copies, so the stored macro keeps its own file and line.
            for (Token replacement : macro->second) {
                // A macro's tokens are reported where the macro is used.
                replacement.file = token.file;
                replacement.line = token.line;
                Emit(replacement, tokens, expanding);
            }
            expanding.pop_back();
            return;
        }
    }
    tokens.push_back(token);
}

bool RcLexer::Scan(const std::string& text, const std::string& name, int depth, std::vector<Token>& tokens,
                   RcError& error)
{
    // Done before the first token, for comments and skipped branches as well; string bytes can
    // then be copied below without a look at each one.
    if (const int bad = FirstBadUtf8Line(text)) {
        error = {name, bad, "the text is not UTF-8"};
        return false;
    }
    Source source{text, name};
    const auto fail = [&](int line, std::string message) {
        error = {name, line, std::move(message)};
        return false;
    };
    // Blanks and block comments leave this flag set, so an indented directive is still recognised.
    // After a token on the same line a '#' is an unexpected character.
    bool lineStart = true;
    std::vector<std::string> expanding;
    while (source.pos < text.size()) {
        const char c = text[source.pos];
        if (c == '\n') {
            ++source.line;
            ++source.pos;
            lineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++source.pos;
            continue;
        }
        if (c == '/' && source.pos + 1 < text.size() && text[source.pos + 1] == '/') {
            // The newline itself is left for the loop to count; without one, the comment runs to
            // the end of the text.
            source.pos = std::min(text.find('\n', source.pos), text.size());
            continue;
        }
        if (c == '/' && source.pos + 1 < text.size() && text[source.pos + 1] == '*') {
            const size_t close = text.find("*/", source.pos + 2);
            if (close == std::string::npos) return fail(source.line, "comment without its end");
            // The jump skips the newlines inside the comment, so they are counted here to keep
            // later line numbers right.
            source.line += static_cast<int>(std::count(text.begin() + source.pos, text.begin() + close, '\n'));
            source.pos = close + 2;
            continue;
        }
        if (c == '#' && lineStart) {
            // A directive runs to the end of its line; a backslash at the end carries it on.
            std::string line;
            const int directiveLine = source.line;
            ++source.pos;
            while (source.pos < text.size() && text[source.pos] != '\n') {
                if (text[source.pos] == '\\' && source.pos + 1 < text.size() && text[source.pos + 1] == '\n') {
                    source.pos += 2;
                    ++source.line;
                    continue;
                }
                line += text[source.pos++];
            }
            const size_t comment = line.find("//");
            if (comment != std::string::npos) line.erase(comment);
            const int lineAfter = source.line;
            // Errors and macro tokens should name the line where the directive starts, not the
            // last of its continued lines. The real line is put back afterwards.
            source.line = directiveLine;
            // Called in skipped branches too, since only Directive can see the #else or #endif
            // that ends them.
            if (!Directive(source, Trim(line), depth, tokens, error)) return false;
            source.line = lineAfter;
            continue;
        }
        lineStart = false;
        Token token;
        token.file = name;
        token.line = source.line;
        // Must come before the identifier branch, which would take the L of L"text" for a name.
        // The prefix is dropped, and the text stays UTF-8 either way.
        if (c == '"' || ((c == 'L' || c == 'l') && source.pos + 1 < text.size() && text[source.pos + 1] == '"')) {
            source.pos += c == '"' ? 1 : 2;
            token.kind = TokenKind::String;
            for (;;) {
                if (source.pos >= text.size() || text[source.pos] == '\n') {
                    return fail(token.line, "string without its closing quote");
                }
                const char s = text[source.pos++];
                if (s == '"') {
                    // A doubled quote stands for one quote inside the text.
                    if (source.pos < text.size() && text[source.pos] == '"') {
                        token.text += '"';
                        ++source.pos;
                        continue;
                    }
                    break;
                }
                if (s != '\\') {
                    token.text += s;
                    continue;
                }
                if (source.pos >= text.size()) return fail(token.line, "string without its closing quote");
                const char e = text[source.pos++];
                switch (e) {
                case 'n': token.text += '\n'; break;
                case 't': token.text += '\t'; break;
                case 'r': token.text += '\r'; break;
                case 'a': token.text += '\a'; break;
                case '\\': token.text += '\\'; break;
                case '"': token.text += '"'; break;
                case 'x': {
                    uint32_t code = 0;
                    int digits = 0;
                    // Takes up to four hex digits and reads them as one character code, not as
                    // bytes: \x20AC becomes the three UTF-8 bytes of that code.
                    while (digits < 4 && source.pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[source.pos]))) {
                        const char d = text[source.pos++];
                        code = code * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10);
                        ++digits;
                    }
                    if (digits == 0 || code == 0) return fail(token.line, "bad \\x escape in a string");
                    AppendUtf8(token.text, code);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        uint32_t code = static_cast<uint32_t>(e - '0');
                        // At most two more octal digits follow the first: \101 goes 1, then 1 * 8
                        // + 0 = 8, then 8 * 8 + 1 = 65, the letter A.
                        for (int k = 0; k < 2 && source.pos < text.size() && text[source.pos] >= '0' && text[source.pos] <= '7'; ++k) {
                            code = code * 8 + static_cast<uint32_t>(text[source.pos++] - '0');
                        }
                        if (code == 0) return fail(token.line, "a string cannot hold a NUL character");
                        AppendUtf8(token.text, code);
                        break;
                    }
                    return fail(token.line, std::string("unknown escape \\") + e + " in a string");
                }
            }
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            token.kind = TokenKind::Number;
            const size_t start = source.pos;
            int base = 10;
            if (c == '0' && source.pos + 1 < text.size() && (text[source.pos + 1] == 'x' || text[source.pos + 1] == 'X')) {
                base = 16;
                source.pos += 2;
            }
            uint64_t value = 0;
            size_t digits = 0;
            while (source.pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[source.pos]))) {
                const char d = text[source.pos];
                const int digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10;
                // A hex letter ends a decimal number here and is then refused below: 12ab fails as
                // bad number '12a'. A leading zero does not mean octal, so 010 is ten.
                if (digit >= base) break;
                value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
                // Tested after every digit, so the 64-bit value can never wrap however long the
                // number is.
                if (value > 0xFFFFFFFFull) return fail(token.line, "number too large");
                ++source.pos;
                ++digits;
            }
            if (digits == 0) return fail(token.line, "hexadecimal number without digits");
            while (source.pos < text.size() && std::strchr("lLuU", text[source.pos])) ++source.pos;
            if (source.pos < text.size() && IsIdentifierPart(text[source.pos])) {
                return fail(token.line, "bad number '" + text.substr(start, source.pos - start + 1) + "'");
            }
            // Numbers are 0 to 0xFFFFFFFF at this point. A minus sign is a token of its own,
            // applied by the parser, and the signed 64-bit field leaves room for that.
            token.number = static_cast<int64_t>(value);
            token.text = text.substr(start, source.pos - start);
        } else if (IsIdentifierStart(c)) {
            token.kind = TokenKind::Identifier;
            const size_t start = source.pos;
            while (source.pos < text.size() && IsIdentifierPart(text[source.pos])) ++source.pos;
            token.text = text.substr(start, source.pos - start);
        } else if (std::strchr(",|+-()~{}", c)) {
            token.kind = TokenKind::Punct;
            token.text = std::string(1, c);
            ++source.pos;
        } else {
            return fail(source.line, std::string("unexpected character '") + c + "'");
        }
        // Text in a skipped branch is still cut into tokens and only dropped here, so an unclosed
        // string fails the script even between #ifdef and #endif.
        if (Active()) Emit(token, tokens, expanding);
    }
    return true;
}

bool RcLexer::Directive(Source& source, const std::string& line, int depth, std::vector<Token>& tokens, RcError& error)
{
    const auto fail = [&](std::string message) {
        error = {source.name, source.line, std::move(message)};
        return false;
    };
    size_t nameEnd = 0;
    while (nameEnd < line.size() && IsIdentifierPart(line[nameEnd])) ++nameEnd;
    const std::string directive = line.substr(0, nameEnd);
    const std::string rest = Trim(line.substr(nameEnd));
    std::string word;
    // The word is the leading name in the rest of the line, used by the conditions, #define and
    // #undef.
    for (char c : rest) {
        if (!IsIdentifierPart(c)) break;
        word += c;
    }

    if (directive == "ifdef" || directive == "ifndef") {
        if (word.empty()) return fail("#" + directive + " without a name");
        const bool defined = m_macros.count(word) > 0;
        // Inside a skipped branch neither half may be read. Keeping the parent's state lets #else
        // tell "skipped because the test failed" from "skipped because of the enclosing branch".
        const bool parent = Active();
        m_conditions.push_back({parent && (directive == "ifdef" ? defined : !defined), parent, false});
        return true;
    }
    if (directive == "else") {
        if (m_conditions.empty() || m_conditions.back().elseSeen) return fail("#else without #ifdef");
        Condition& condition = m_conditions.back();
        // With the parent read and the first half skipped this gives true && !false, so the second
        // half is read; with the parent skipped it stays false.
        condition.taking = condition.parentTaking && !condition.taking;
        condition.elseSeen = true;
        return true;
    }
    if (directive == "endif") {
        if (m_conditions.empty()) return fail("#endif without #ifdef");
        m_conditions.pop_back();
        return true;
    }
    // The conditions above had to run even in skipped text to keep the nesting right. From here on
    // directives have effects, so a skipped one ends here, including an unknown one or an #error.
    if (!Active()) return true;

    if (directive == "include") {
        if (rest.size() >= 2 && rest.front() == '<' && rest.back() == '>') {
            // The platform's own headers: their names are known to the compiler already.
            return true;
        }
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return fail("#include needs a \"file\"");
        return Include(source, rest.substr(1, rest.size() - 2), depth, tokens, error);
    }
    if (directive == "define") {
        if (word.empty() || !IsIdentifierStart(word[0])) return fail("#define without a name");
        // The body keeps its leading blank, which tells #define A (1), a plain value, from #define
        // A(x), a macro with arguments.
        const std::string body = rest.substr(word.size());
        if (!body.empty() && body[0] == '(') return fail("macros with arguments are not supported");
        std::vector<Token> expansion;
        // A second lexer scans the body, so this one's conditions and inputs are not touched. It
        // gets a copy of the macros, so names known now are replaced now: after #define A 1 and
        // #define B A, a later #undef A leaves B as 1. An empty body stores no tokens, but the
        // name still counts as defined for #ifdef.
        RcLexer inner;
        inner.m_macros = m_macros;
        RcError innerError;
        if (!inner.Scan(body, source.name, depth, expansion, innerError)) {
            return fail("in #define " + word + ": " + innerError.message);
        }
        // The inner scan counted lines from the start of the body, which says nothing about the
        // place in the script.
        for (Token& token : expansion) token.line = source.line;
        m_macros[word] = std::move(expansion);
        return true;
    }
    if (directive == "undef") {
        if (word.empty()) return fail("#undef without a name");
        m_macros.erase(word);
        return true;
    }
    if (directive == "pragma") return true;  // code_page and the like: scripts are UTF-8 anyway
    if (directive == "error") return fail("#error " + rest);
    return fail("unsupported directive #" + directive);
}

bool RcLexer::Include(Source& source, const std::string& name, int depth, std::vector<Token>& tokens, RcError& error)
{
    if (depth >= kMaxIncludeDepth) {
        error = {source.name, source.line, "#include nested too deeply (does a file include itself?)"};
        return false;
    }
    namespace fs = std::filesystem;
    // The folder of the including file comes first, then the include folders in the order given;
    // the first candidate that can be read wins.
    std::vector<fs::path> candidates{fs::path(source.name).parent_path() / name};
    for (const std::string& folder : m_includeFolders) candidates.push_back(fs::path(folder) / name);
    for (const fs::path& candidate : candidates) {
        std::string text;
        if (!ReadFile(candidate.string(), text)) continue;
        // Recorded on each inclusion, so a file included twice is listed twice.
        m_inputs.push_back(candidate.lexically_normal().string());
        // The full candidate path becomes the name of the nested text, so its own includes, and
        // the images it names, are looked up relative to its folder.
        return Scan(text, candidate.lexically_normal().string(), depth + 1, tokens, error);
    }
    error = {source.name, source.line, "cannot find the included file \"" + name + "\""};
    return false;
}

}  // namespace rc
