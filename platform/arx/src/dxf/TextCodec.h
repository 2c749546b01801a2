// Texts between a drawing's bytes and UTF-8: the code page (or UTF-8 from AC1021), the \U+XXXX
// and \M+nXXXX escapes, and in ASCII files the caret escapes of control characters.
#pragma once

#include "dxf/DxfModel.h"

#include <string>
#include <string_view>

namespace dxf {

std::string DecodeText(std::string_view bytes, const TextEncoding& encoding, FileForm form);
std::string EncodeText(std::string_view utf8, const TextEncoding& encoding, FileForm form);

}  // namespace dxf
