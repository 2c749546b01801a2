/*
 * Finds the release mark of a drawing, from its first six bytes or else by loading the file, and
 * writes a DXF text of a given release whose entities section is empty.
 */
#include "EmptyDrawing.h"

#include <dbmain.h>
#include <standin_os.h>

#include <cstdio>
#include <fstream>

std::string ReleaseOf(const std::string& path)
{
    if (path == kNoDrawing) return {};
    char mark[7] = {0};
    {
        std::ifstream in(path, std::ios::binary);
        in.read(mark, 6);
        if (in.gcount() == 6 && mark[0] == 'A' && mark[1] == 'C' && mark[2] == '1') return std::string(mark, 6);
    }
    // A DXF file loads in milliseconds; a DWG file would be converted, and carries its mark.
    AcDbDatabase database(false, true);
    const int kShareDenyNone = 0x40;
    if (database.readDwgFile(cadtext::FromUtf8(path).c_str(), kShareDenyNone, false) != Acad::eOk) return {};
    const int release = database.dxfRelease();
    // The range keeps the number at four digits, so that the mark has six characters, as 1015
    // gives AC1015, and fits the buffer with its terminator.
    if (release < 1000 || release > 9999) return {};
    char text[8];
    std::snprintf(text, sizeof text, "AC%d", release);
    return text;
}

std::string EmptyDrawingBytes(const std::string& release)
{
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + (release.empty() ? std::string("AC1015") : release) +
           "\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
}
