// Start-up facilities that the programs call at start-up although they host nothing that uses them:
// no ActiveX control, no shell-namespace control and no self-drawn control exists in either
// program. Start-up calls them all the same, so they exist and do no work.
#pragma once

// Would enable hosting of ActiveX controls in dialogs; no dialog hosts any, so it does nothing.
void AfxEnableControlContainer();

// Holder of shell-namespace helpers; no control uses it. Created and deleted at start-up.
class CShellManager {
public:
    CShellManager() = default;
    CShellManager(const CShellManager&) = delete;
    CShellManager& operator=(const CShellManager&) = delete;
};

// Identifies a class at run time for RUNTIME_CLASS.
struct CRuntimeClass {
    const char* m_lpszClassName;
};

#define RUNTIME_CLASS(className) (&className::classInfo)

// The drawing style of self-drawn controls. The programs use only standard controls, which the
// system draws in its own look (the manifest asks for the visual-style common controls), so the
// choice changes nothing and is not kept.
class CMFCVisualManager {
public:
    static void SetDefaultManager(const CRuntimeClass* pRuntimeClass);
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
public:
    static const CRuntimeClass classInfo;
};
