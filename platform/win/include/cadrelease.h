// The one switch between the two deliverables. The build defines CADPLATFORM_RELEASE as 15 or 17;
// every platform header reads it through this file, so texts are narrow (UTF-8) in 15 and wide in 17.
#pragma once

#if !defined(CADPLATFORM_RELEASE)
#error "CADPLATFORM_RELEASE must be defined as 15 or 17 by the build"
#endif

#if CADPLATFORM_RELEASE == 17
#define CAD_UNICODE 1
#elif CADPLATFORM_RELEASE == 15
#undef CAD_UNICODE
#else
#error "CADPLATFORM_RELEASE must be 15 or 17"
#endif
