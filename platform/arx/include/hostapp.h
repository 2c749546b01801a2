// What the host application gives the platform: the command line that prompts read from and that
// printing goes to. Only the host application includes this.
#pragma once

#include "AdAChar.h"

class AcDbDatabase;

#include <string>
#include <vector>

namespace arx {

class CommandLine {
public:
    virtual ~CommandLine() = default;
    // Shows the prompt and waits for a reply: RTNORM with the reply, RTCAN on Esc or end of input.
    virtual int readReply(const std::basic_string<ACHAR>& prompt, bool allowBlanks, std::basic_string<ACHAR>& reply) = 0;
    virtual void print(const std::basic_string<ACHAR>& text) = 0;
    // The running command reported that it failed (arx::ReportCommandFailure); it said why already.
    virtual void noteCommandFailure() {}
};

// The command line in use (null: printing goes to standard output, prompts are cancelled).
void SetCommandLine(CommandLine* commandLine);
CommandLine* GetCommandLine();

// Makes a database the working one for data-list look-ups when no document is current.
void SetWorkingDatabase(AcDbDatabase* database);

// The host's main window (a QMainWindow), for the framework to parent its docking bars to; null in
// the console host.
void SetMainWindow(void* qMainWindow);
void* MainWindow();

// How a DWG file is converted to DXF before it is read. By default LibreDWG converts it, run by
// Node.js with the tree's tools/dwg2dxf script, for at most 300 s. A command template names another
// converter: its words are split at blanks (quotes group words), {input} and {output} stand for the
// DWG file and the DXF file to write, and it runs by argument vector, never through a shell. Empty
// fields take the environment's DWGDELTA_DWG_CONVERTER and DWGDELTA_DWG_TIMEOUT (seconds), then the
// defaults; GetDwgConverter answers the settings in force.
struct DwgConverterSettings {
    std::string commandTemplate;   // e.g. "dwg2dxf -y -o {output} {input}"
    std::string converterFolder;   // the folder of the LibreDWG script and its node_modules
    double timeLimitSeconds = 0;   // the converter is killed when it runs longer
};
void SetDwgConverter(const DwgConverterSettings& settings);
DwgConverterSettings GetDwgConverter();

// The version mark ("AC1032") of the DWG file the database was converted from; empty when it was
// read from a DXF file.
std::string DwgReleaseOf(const AcDbDatabase* database);

// What the converter of a DWG file read but could not write into its DXF, per entity type: those
// entities are not in the database and are not compared. readDwgFile says each on the command line
// in use, a line per type ("14 MULTILEADER entities of /plans/plan.dwg could not be read and are not
// compared"), and keeps it as a note until TakeDwgLossNotes takes the notes.
struct DwgEntityLoss {
    std::string drawing;  // the file's path, as it was read
    std::string type;     // the entity type, as DXF names it
    unsigned read = 0;    // how many the converter read
    unsigned carried = 0; // how many of them the database holds
    std::string line;     // as said on the command line, without a line end
};
std::vector<DwgEntityLoss> DwgLossesOf(const AcDbDatabase* database);
std::vector<DwgEntityLoss> TakeDwgLossNotes();

// Why the last readDwgFile failed, in one line for the user, taken (the next one is empty). The
// line is also printed after the next text printed on the command line (the caller's own failure
// message), unless it was taken before or the command ended first.
std::string TakeReadFailureNote();

// Moves on whenever an object of the database is changed (closed after an open for write), so that
// what was drawn from it can tell whether it is still current.
unsigned long long DatabaseChangeCount(const AcDbDatabase* database);

}  // namespace arx
