#include "module/ZoomTracker.h"

#include <memory>

namespace {

// The whole name, with case: "Zoom" typed by a script is not the command's global name.
bool IsZoom(const ACHAR* commandName)
{
    return commandName && _tcscmp(commandName, ACRX_T("ZOOM")) == 0;
}

}  // namespace

kedoEditor::kedoEditor()
{
    if (AcEditor* editor = acedEditor) editor->addReactor(this);
}

kedoEditor::~kedoEditor()
{
    if (AcEditor* editor = acedEditor) editor->removeReactor(this);
}

void kedoEditor::commandWillStart(const ACHAR* commandName)
{
    if (IsZoom(commandName)) m_zoomActive = 1;
}

void kedoEditor::commandEnded(const ACHAR* commandName)
{
    if (IsZoom(commandName)) m_zoomActive = 0;
}

void kedoEditor::commandCancelled(const ACHAR* commandName)
{
    if (IsZoom(commandName)) m_zoomActive = 0;
}

void kedoEditor::commandFailed(const ACHAR* commandName)
{
    if (IsZoom(commandName)) m_zoomActive = 0;
}

kedoEditor* ZoomTracker()
{
    // A static of the module: destroyed, and so detached, when the module is unloaded.
    static std::unique_ptr<kedoEditor> tracker;
    if (!tracker) tracker = std::make_unique<kedoEditor>();
    return tracker.get();
}

bool IsZoomActive()
{
    return ZoomTracker()->isZoomActive();
}
