/*
 * Empty bodies for start-up calls, and the visual manager's class record.
 */
#include "platform/StartupServices.h"

void AfxEnableControlContainer() {}

const CRuntimeClass CMFCVisualManagerWindows::classInfo = {"CMFCVisualManagerWindows"};

void CMFCVisualManager::SetDefaultManager(const CRuntimeClass*) {}
