// Resource ids of the class-layer tests (the shell's own ids come from shell/ShellIds.h).
#pragma once

#define IDD_TEST_DIALOG 200
#define IDD_MISSING_DIALOG 299
#define IDC_TEST_EDIT 1001
#define IDC_TEST_BUTTON 1002
#define IDC_TEST_OWNERDRAW 1003
#define IDC_TEST_STATIC 1004
#define IDS_TEST_PROMPT 300
#define IDS_MISSING_STRING 399
