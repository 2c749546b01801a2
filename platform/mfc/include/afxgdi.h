// CDC, CBrush, CPen and CFont: the device context a control paints on (it wraps the Qt painter of
// the paint event, or, from CWnd::GetDC, measures with the window's font) and the drawing objects
// it uses.
#pragma once

#include "afxstr.h"
#include "atltypes.h"
#include "wingdi.h"

class CGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject() { DeleteObject(); }
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // Takes a handle over without making it (a stock object, say), or lets it go without deleting.
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    CFont() = default;
    BOOL CreateFontIndirect(const LOGFONT* font);
    // FALSE when the object holds no font.
    int GetLogFont(LOGFONT* font) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    // An object for a handle the caller does not own (a window's font): it lives as long as the
    // program and never deletes the font. Null for a null handle.
    static CFont* FromHandle(HFONT font);
};

class CDC {
public:
    HDC m_hDC = nullptr;

    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC() = default;

    // The context behind a handle given in a draw request; null for a handle that names none.
    static CDC* FromHandle(HDC dc);
    HDC GetSafeHdc() const { return m_hDC; }

    void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    BOOL Rectangle(LPCRECT rect);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    // The font texts are drawn and measured in; the answer is the one selected before, null for the
    // context's own (window's) font, which selecting null brings back.
    CFont* SelectObject(CFont* font);
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);
    BOOL TextOut(int x, int y, const CString& text);
    int DrawText(const CString& text, LPRECT rect, UINT format);
    CSize GetTextExtent(const CString& text) const;
};
