// The editor: command notifications to reactors, prompts and printing on the command line,
// system variables of the current view, highlighting, and the host's colour palette and dialog.
#pragma once

#include "AdAChar.h"
#include "adslib.h"
#include "dbmain.h"
#include "rxregsvc.h"

#include <string>
#include <vector>

class AcEditorReactor : public AcRxObject {
public:
    ~AcEditorReactor() override = default;
    virtual void commandWillStart(const ACHAR* /*commandName*/) {}
    virtual void commandEnded(const ACHAR* /*commandName*/) {}
    virtual void commandCancelled(const ACHAR* /*commandName*/) {}
    virtual void commandFailed(const ACHAR* /*commandName*/) {}
};

class AcEditor : public AcRxObject {
public:
    static AcEditor* cast(const AcRxObject* object);
    void addReactor(AcEditorReactor* reactor);
    void removeReactor(AcEditorReactor* reactor);

    // Sent by the host around every command, its own included.
    void sendCommandWillStart(const ACHAR* globalName);
    void sendCommandEnded(const ACHAR* globalName);
    void sendCommandCancelled(const ACHAR* globalName);
    void sendCommandFailed(const ACHAR* globalName);

private:
    std::vector<AcEditorReactor*> m_reactors;
};

#define acedEditor AcEditor::cast(acrxSysRegistry()->at(ACED_EDITOR_OBJ))

// A view: centre in display coordinates, height and width in drawing units.
class AcDbViewTableRecord {
public:
    AcGePoint2d centerPoint() const { return m_center; }
    void setCenterPoint(const AcGePoint2d& center) { m_center = center; }
    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }

private:
    AcGePoint2d m_center;
    double m_height = 1;
    double m_width = 1;
};

class AcDbViewport;

// Prompts on the command line. With allowBlanks, only Enter ends the reply (a path may hold
// spaces); without, a blank ends it too. RTNORM with the reply, RTCAN on Esc or end of input.
int acedGetString(int allowBlanks, const ACHAR* prompt, ACHAR* result, size_t bufferLength = 1024);
int acutPrintf(const ACHAR* format, ...);

// VIEWCTR (3D point), VIEWSIZE (real), SCREENSIZE (2D point in pixels) of the current document's
// view; RTERROR for variables the stand-in does not keep, or without a document.
int acedGetVar(const ACHAR* name, resbuf* result);
// Makes the view the current document's view; the viewport argument is ignored (current one).
Acad::ErrorStatus acedSetCurrentView(AcDbViewTableRecord* view, AcDbViewport* viewport);
// Coordinates: the stand-in keeps the world system as the user system, so these copy.
int acdbUcs2Wcs(const ads_point from, ads_point to, int isDisplacement);
int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int isDisplacement, ads_point result);
// Mode 3 highlights an entity of the current document, 4 takes the highlight away.
int acedRedraw(const ads_name entity, int mode);
// Sets the database's modified flag; returns the old one.
int acdbSetDbmod(AcDbDatabase* database, int newValue);
int acdbGetDbmod(AcDbDatabase* database);

// ---- Colours --------------------------------------------------------------------------------
// The red-green-blue value of an entry of the host's 255-colour palette, red in the low byte (as
// the RGB macro packs it). Index 0 and indices outside 0 to 255 are black.
unsigned long acedGetRGB(int colorIndex);
// The host's colour dialog, modal over the window the user works in: the 255 palette colours to
// pick from or to type by number, and, when meta colours are allowed, ByBlock (0) and ByLayer (256,
// shown in the current layer's colour). True when the user confirmed a colour, which color then
// holds; false on cancel, color unchanged.
bool acedSetColorDialog(int& color, bool allowMetaColor, int currentLayerColor);

// ---- The stand-in's own ---------------------------------------------------------------------------
namespace arx {
// Tells the host that the running command failed, once the command has said why on the command
// line: its outcome is a failure, and the headless host ends a script that ran it with a failure
// status. The real host has no such call; a port drops it or maps it to its own way of failing a
// script.
void ReportCommandFailure();

// What the host could not read of a drawing it converted from a DWG file: each entity type of
// which the converter read more entities than the database holds, with both counts. The rest
// are not in the database, and a comparison must say so rather than find them deleted or equal.
// Empty for a drawing read from DXF. The real host reads DWG files itself and loses nothing: it has
// no such call; a port drops it and what shows its answer.
struct ConversionLoss {
    std::basic_string<ACHAR> type;  // the entity type, as DXF names it
    unsigned read = 0;
    unsigned carried = 0;
};
std::vector<ConversionLoss> ConversionLossesOf(const AcDbDatabase* database);
}  // namespace arx
