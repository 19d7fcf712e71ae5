// Resource ids of the application shell, shared by both programs.
// Plain #defines so that windres can read this file as well as the C++ compiler.
#pragma once

#define IDD_ABOUT_DIALOG 100
#define IDS_ABOUT_MENU_TEXT 101
#define IDS_SOCKET_INIT_FAILED 103
#define IDM_SYS_ABOUT 0x0010
#define IDI_APP_ICON 128
