// Reads the statements of a resource script from its token stream: DIALOGEX templates with their
// CONTROL, PUSHBUTTON, DEFPUSHBUTTON, LTEXT, CTEXT, RTEXT, EDITTEXT, GROUPBOX, CHECKBOX,
// AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, LISTBOX and ICON lines, one STRINGTABLE or more, and
// BITMAP and ICON files. Anything else is refused with the line where it stands.
#pragma once

#include "RcLexer.h"
#include "RcScript.h"

#include <string>
#include <vector>

namespace rc {

// Parses the tokens into the script. Image files are read relative to the folder of the file that
// names them. On failure the error says where and why, and the script is not to be used.
bool ParseScript(const std::vector<Token>& tokens, RcScript& script, RcError& error);

// The lexer and the parser in one go, for a script file or a script text (named as a file).
bool CompileScriptFile(const std::string& path, const std::vector<std::string>& includeFolders, RcScript& script,
                       RcError& error);
bool CompileScriptText(const std::string& text, const std::string& name, RcScript& script, RcError& error);

}  // namespace rc
