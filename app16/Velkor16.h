#pragma once

#include "platform/App.h"

#include <string>

// The board this program drives. Fixed: nothing in the program changes them.
extern const std::wstring g_strBoardAddress;
constexpr UINT BOARD_PORT = 3000;

class CVelkor16App : public CWinApp {
public:
    CVelkor16App();
    ~CVelkor16App() override = default;

    // Runs the main window modally; always FALSE, so the process ends when the window closes.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
