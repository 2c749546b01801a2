#include "RcCodeWriter.h"

#include <algorithm>
#include <cstdio>

namespace rc {
namespace {

// A UTF-8 text as a C++ literal. Bytes outside printable ASCII become three-digit octal escapes,
// which (unlike \x) never swallow the character that follows.
std::string Literal(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08Xu", value);
    return text;
}

}  // namespace

void WriteResourceSource(const RcScript& script, const std::string& scriptName, std::ostream& out)
{
    out << "// Resources of " << scriptName << ", written by the resource compiler. Do not edit.\n"
        << "#include \"afxresource.h\"\n#include \"standin_os.h\"\n\n"
        << "namespace {\n\n";

    for (const RcDialog& dialog : script.dialogs) {
        out << "constexpr AFX_RC_DLGITEM kDialog" << dialog.id << "Items[] = {\n";
        for (const RcControl& control : dialog.controls) {
            out << "    {" << Literal(control.className) << ", " << Literal(control.text) << ", " << control.textOrdinal
                << ", " << control.id << ", " << Hex(control.style) << ", " << Hex(control.exStyle) << ", "
                << control.x << ", " << control.y << ", " << control.cx << ", " << control.cy << "},\n";
        }
        if (dialog.controls.empty()) out << "    {\"\", \"\", -1, 0, 0, 0, 0, 0, 0, 0},\n";
        out << "};\n\n";
    }

    out << "constexpr AFX_RC_DIALOG kDialogs[] = {\n";
    for (const RcDialog& dialog : script.dialogs) {
        out << "    {" << dialog.id << ", " << Hex(dialog.style) << ", " << Hex(dialog.exStyle) << ", " << dialog.x << ", "
            << dialog.y << ", " << dialog.cx << ", " << dialog.cy << ", " << Literal(dialog.caption) << ", "
            << Literal(dialog.fontFace) << ", " << dialog.fontPointSize << ", " << dialog.fontWeight << ", "
            << (dialog.fontItalic ? "true" : "false") << ", kDialog" << dialog.id << "Items, "
            << dialog.controls.size() << "},\n";
    }
    if (script.dialogs.empty()) out << "    {0, 0, 0, 0, 0, 0, 0, \"\", \"\", 0, 0, false, nullptr, 0},\n";
    out << "};\n\n";

    std::vector<RcString> strings = script.strings;
    std::sort(strings.begin(), strings.end(), [](const RcString& a, const RcString& b) { return a.id < b.id; });
    out << "constexpr AFX_RC_STRING kStrings[] = {\n";
    for (const RcString& entry : strings) out << "    {" << entry.id << ", " << Literal(entry.text) << "},\n";
    if (strings.empty()) out << "    {0, \"\"},\n";
    out << "};\n\n";

    for (const RcImage& image : script.images) {
        out << "constexpr unsigned char k" << (image.kind == RcImageKind::Bitmap ? "Bitmap" : "Icon") << image.id
            << "[] = {";
        for (size_t i = 0; i < image.bytes.size(); ++i) {
            if (i % 20 == 0) out << "\n   ";
            out << ' ' << static_cast<unsigned>(image.bytes[i]) << ',';
        }
        out << "\n};\n\n";
    }
    out << "constexpr AFX_RC_IMAGE kImages[] = {\n";
    for (const RcImage& image : script.images) {
        const char* kind = image.kind == RcImageKind::Bitmap ? "Bitmap" : "Icon";
        out << "    {" << image.id << ", AFX_RC_IMAGE::k" << kind << ", k" << kind << image.id << ", sizeof k" << kind
            << image.id << ", " << image.width << ", " << image.height << "},\n";
    }
    if (script.images.empty()) out << "    {0, AFX_RC_IMAGE::kBitmap, nullptr, 0, 0, 0},\n";
    out << "};\n\n";

    out << "constexpr AFX_RC_MODULE kResources = {kDialogs, " << script.dialogs.size() << ", kStrings, "
        << strings.size() << ", kImages, " << script.images.size() << "};\n\n"
        << "// Registers at load under this module's handle and unregisters at unload, so that a module\n"
        << "// unloaded and loaded again never leaves the framework pointing into freed memory.\n"
        << "struct ResourceRegistrar {\n"
        << "    ResourceRegistrar() { AfxRegisterModuleResources(CurrentModuleHandle(), &kResources); }\n"
        << "    ~ResourceRegistrar() { AfxUnregisterModuleResources(CurrentModuleHandle(), &kResources); }\n"
        << "    ResourceRegistrar(const ResourceRegistrar&) = delete;\n"
        << "    ResourceRegistrar& operator=(const ResourceRegistrar&) = delete;\n"
        << "};\n\n"
        << "const ResourceRegistrar registrar;\n\n"
        << "}  // namespace\n";
}

}  // namespace rc
