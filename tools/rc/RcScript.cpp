/*
 * Joins a script error's fields into one printable text.
 */
#include "RcScript.h"

namespace rc {

std::string RcError::Describe() const
{
    // With line left at 0, "a.rc" gives "a.rc:0: error: ".
    return file + ":" + std::to_string(line) + ": error: " + message;
}

}  // namespace rc
