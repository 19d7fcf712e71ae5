#pragma once
// What the driver's tests know of their test window.

#include <windows.h>

namespace testwin {

inline constexpr wchar_t kTitle[] = L"UiDriver Test";
inline constexpr wchar_t kBoxText[] = L"Hello from the box";
inline constexpr int kCountButton = 101; // sets the caption to "Clicked <n>" at once
inline constexpr int kLaterButton = 102; // sets the caption to "Late" after a short timer
inline constexpr int kBoxButton = 103;   // opens a "Message" box, then reports its answer
inline constexpr int kCaption = 110;
inline constexpr int kClientWidth = 320;
inline constexpr int kClientHeight = 200;
inline constexpr COLORREF kBackground = RGB(255, 0, 255);
inline constexpr int kExitCode = 7;

} // namespace testwin
