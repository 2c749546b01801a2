// Knows whether a ZOOM command runs, so that the paired views are not copied in the middle of one.
#pragma once

#include <aced.h>

#include <cstdint>

class kedoEditor : public AcEditorReactor {
public:
    kedoEditor();   // attaches itself to the host's editor
    ~kedoEditor() override;  // and detaches itself

    void commandWillStart(const ACHAR* commandName) override;
    void commandEnded(const ACHAR* commandName) override;
    void commandCancelled(const ACHAR* commandName) override;
    void commandFailed(const ACHAR* commandName) override;

    bool isZoomActive() const { return m_zoomActive != 0; }

private:
    int32_t m_zoomActive = 0;
};

// The one tracker, made on first use and kept until the module leaves the process.
kedoEditor* ZoomTracker();
bool IsZoomActive();
