// A module that registers resources of its own when loaded, as a plug-in module does.
#include "standin_os.h"

extern "C" __attribute__((visibility("default"))) HINSTANCE OtherModuleHandle()
{
    return CurrentModuleHandle();
}
