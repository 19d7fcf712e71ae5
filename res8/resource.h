// Resource ids of Velkor. Plain #defines: read by windres and by the C++ compiler.
#pragma once

#include "../shell/ShellIds.h"

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_VELKOR_DIALOG 102
#define IDI_WINDOW_ICON 5

#define IDC_BTN_CONNECT 1000
#define IDC_EDIT_IP 1003
#define IDC_EDIT_PORT 1004
// Relay N is IDC_RELAY1 + N - 1.
#define IDC_RELAY1 1005
#define IDC_RELAY2 1006
#define IDC_RELAY3 1007
#define IDC_RELAY4 1008
#define IDC_RELAY5 1009
#define IDC_RELAY6 1010
#define IDC_RELAY7 1011
#define IDC_RELAY8 1012
#define IDC_RELAY_ALL 1013
