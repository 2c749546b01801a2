// The host application's main window, as the host registered it.
#include <hostapp.h>

namespace {

void* g_mainWindow = nullptr;

}  // namespace

namespace arx {

void SetMainWindow(void* qMainWindow)
{
    g_mainWindow = qMainWindow;
}

void* MainWindow()
{
    return g_mainWindow;
}

}  // namespace arx
