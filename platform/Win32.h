// The Windows headers, in the one order that builds warning-free: winsock2.h must come before
// windows.h, which otherwise pulls in the old winsock.h that clashes with the socket classes.
#pragma once

#include <winsock2.h>
#include <windows.h>
