// Resource ids of Velkor16. Plain #defines: read by windres and by the C++ compiler.
#pragma once

#include "../shell/ShellIds.h"

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_VELKOR16_DIALOG 102
#define IDI_WINDOW_ICON 129

#define IDC_EDIT_IP 1003
#define IDC_EDIT_PORT 1004
#define IDC_BTN_CONNECT 1005
#define IDC_BTN_REFRESH 1006
// Relay N is IDC_RELAY1 + N - 1.
#define IDC_RELAY1 1007
#define IDC_RELAY2 1008
#define IDC_RELAY3 1009
#define IDC_RELAY4 1010
#define IDC_RELAY5 1011
#define IDC_RELAY6 1012
#define IDC_RELAY7 1013
#define IDC_RELAY8 1014
#define IDC_RELAY9 1015
#define IDC_RELAY10 1016
#define IDC_RELAY11 1017
#define IDC_RELAY12 1018
#define IDC_RELAY13 1019
#define IDC_RELAY14 1020
#define IDC_RELAY15 1021
#define IDC_RELAY16 1022
#define IDC_RELAY_ALL 1023
