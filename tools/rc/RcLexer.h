// Turns a resource script and the headers it includes into one token stream: comments dropped,
// the few preprocessor directives that scripts use carried out (#include "...", object-like
// #define and #undef, #ifdef/#ifndef/#else/#endif, #pragma), macros expanded. Every token keeps the
// file and line it came from.
#pragma once

#include "RcScript.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rc {

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;     // identifier, the string's decoded UTF-8, or the punctuation character
    int64_t number = 0;
    std::string file;
    int line = 0;
};

class RcLexer {
public:
    explicit RcLexer(std::vector<std::string> includeFolders = {});

    // Reads the file and what it includes. The stream always ends in an End token.
    bool Load(const std::string& path, std::vector<Token>& tokens, RcError& error);
    // Reads a script held in memory, as if it were the named file (tests give their scripts so).
    bool LoadText(const std::string& text, const std::string& name, std::vector<Token>& tokens, RcError& error);

    const std::vector<std::string>& Inputs() const { return m_inputs; }

private:
    struct Source;
    bool Scan(const std::string& text, const std::string& name, int depth, std::vector<Token>& tokens, RcError& error);
    bool Directive(Source& source, const std::string& line, int depth, std::vector<Token>& tokens, RcError& error);
    void Emit(const Token& token, std::vector<Token>& tokens, std::vector<std::string>& expanding);
    bool Include(Source& source, const std::string& name, int depth, std::vector<Token>& tokens, RcError& error);
    bool Active() const;

    std::vector<std::string> m_includeFolders;
    std::map<std::string, std::vector<Token>> m_macros;
    std::vector<std::string> m_inputs;
    struct Condition {
        bool taking;       // this branch is read
        bool parentTaking; // the enclosing branch is read
        bool elseSeen;
    };
    std::vector<Condition> m_conditions;
};

}  // namespace rc
