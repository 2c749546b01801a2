// Compiled into every application module: the host asks it which release the module was built for.
#include <rxregsvc.h>

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return ACRX_API_VERSION;
}
