// The window framework: windows and their messages, dialogs from resource templates, controls,
// data exchange, drawing for owner-drawn controls, message boxes, the wait cursor, frames and
// control bars, and the module resource stack.
#pragma once

#include "afxapp.h"
#include "afxctrls.h"
#include "afxdd_.h"
#include "afxdialog.h"
#include "afxframe.h"
#include "afxgdi.h"
#include "afxresource.h"
#include "afxstr.h"
#include "afxwaitcursor.h"
#include "afxwnd.h"
#include "atltypes.h"
#include "commctrl.h"
#include "winuser.h"
