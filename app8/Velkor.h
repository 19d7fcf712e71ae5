#pragma once

#include "platform/App.h"

// The application: runs the relay window as a modal dialog for the whole life of the process.
class CVelkorApp : public CWinApp {
public:
    CVelkorApp();
    ~CVelkorApp() override = default;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
