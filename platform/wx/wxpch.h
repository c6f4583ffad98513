// Precompiled wxWidgets headers shared by every window target.
#pragma once
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/event.h>
