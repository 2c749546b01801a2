// Texts between the flavour's TCHAR and Qt.
#pragma once

#include "afxstr.h"

#include <QString>

namespace cadmfc {

// Narrow text is taken as UTF-8, the encoding FromQString writes, so text survives the trip both
// ways. A null pointer gives a null QString.
inline QString ToQString(const TCHAR* text)
{
    if (!text) return {};
#ifdef CAD_UNICODE
    return QString::fromWCharArray(text);
#else
    return QString::fromUtf8(text);
#endif
}

inline QString ToQString(const std::basic_string<TCHAR>& text) { return ToQString(text.c_str()); }

inline std::basic_string<TCHAR> FromQString(const QString& text)
{
#ifdef CAD_UNICODE
    return text.toStdWString();
#else
    return text.toStdString();
#endif
}

}  // namespace cadmfc
