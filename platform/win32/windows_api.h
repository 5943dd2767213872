#pragma once

// The Windows API as the backend uses it: wide-character functions (UNICODE is defined by the
// build), no min and max macros. The program's own message-box names in
// platform/application.h share their spelling with macros of <windows.h>, which would rename
// them wherever both are seen, so those macros are dropped here and the backend calls the
// functions by their wide names.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <commctrl.h>

namespace quillet::backend::win {
inline constexpr UINT kMessageBoxOk = MB_OK;
inline constexpr UINT kMessageBoxIconStop = MB_ICONSTOP;
inline constexpr int kOkButton = IDOK;
} // namespace quillet::backend::win

#undef MessageBox
#undef MB_OK
#undef MB_ICONSTOP
#undef IDOK
