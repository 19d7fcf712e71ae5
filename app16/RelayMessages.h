#pragma once

#include "platform/Win32.h"

// Messages of the board socket to the application's main window.
// WM_RELAY_CONNECT: wParam 1 when the connection is up, (WPARAM)-1 when the attempt failed.
constexpr UINT WM_RELAY_CONNECT = WM_USER + 1;
// WM_RELAY_STATUS: wParam 1 with lParam a const RelayStatus* valid only during the call, or
// (WPARAM)-1 with lParam 0 when the connection is lost.
constexpr UINT WM_RELAY_STATUS = WM_USER + 2;
