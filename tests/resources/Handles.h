// Move-only owners for the handles the checks create.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

// Pairs with CreateCompatibleDC, whose memory DCs are deleted rather than released.
struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct IconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct WindowDeleter {
    void operator()(HWND window) const { DestroyWindow(window); }
};
// ReleaseActCtx drops the reference that CreateActCtxW handed out.
struct ActCtxDeleter {
    void operator()(HANDLE context) const { ReleaseActCtx(context); }
};

struct ModuleDeleter {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};

using UniqueDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;
using UniqueActCtx = std::unique_ptr<void, ActCtxDeleter>;
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;

// Selects an object into a DC for one scope and puts the previous one back.
class ScopedSelection {
public:
    // SelectObject returns the object it replaced, which is kept here so it can be put back.
    ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    // Putting the old object back frees the selected one from the DC, so it can be deleted
    // afterwards. Copying is forbidden so that the restore happens exactly once.
    ~ScopedSelection() { SelectObject(dc_, old_); }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};
