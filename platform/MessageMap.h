// Message maps: one static routing table per class, chained to the base class's table.
//
// Each ON_* entry stores a small thunk generated in the class's own BEGIN_MESSAGE_MAP block. The
// thunk converts the handler to the exact member-function type the entry expects (so a handler with
// the wrong signature does not compile), unpacks wParam/lParam once, calls the handler and stores
// its result. The map of a derived class is searched first, then its base's, up to CCmdTarget.
#pragma once

#include "platform/Win32.h"

#include <type_traits>

// Marks message handlers in class declarations; expands to nothing.
#define afx_msg

class CCmdTarget;

namespace platform {

using MessageThunk = void (*)(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result);

struct MessageMapEntry {
    UINT message; // 0 ends a table
    UINT code;    // WM_COMMAND: notification code (BN_CLICKED, which is also a command's 0)
    UINT id;      // WM_COMMAND: control or command id
    MessageThunk thunk;
};

struct MessageMap {
    const MessageMap* (*base)(); // null at the root
    const MessageMapEntry* entries;
};

// Key of the ON_WM_CTLCOLOR entry, which answers all seven WM_CTLCOLOR* messages.
constexpr UINT kCtlColorKey = 0x0019;

// Searches the map and its bases; null when no entry matches.
const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id);

} // namespace platform

// Root of every message-map chain: the application object and all windows.
class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Runs this object's handler for WM_COMMAND (nID, nCode); FALSE when its map has none.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam);

protected:
    static const platform::MessageMap* GetThisMessageMap();
    virtual const platform::MessageMap* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const ::platform::MessageMap* GetThisMessageMap();                                      \
    const ::platform::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const ::platform::MessageMap* theClass::GetMessageMap() const {                                \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const ::platform::MessageMap* theClass::GetThisMessageMap() {                                  \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static const ::platform::MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, nullptr }                                                                           \
    }                                                                                              \
    ;                                                                                              \
    static_assert(std::is_base_of_v<TheBaseClass, ThisClass>, "map base must be a base class");    \
    static const ::platform::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};         \
    return &map;                                                                                   \
    }

// Entries. Each names the handler the class declares (or inherits) under the usual name.

#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, static_cast<UINT>(id), [](::CCmdTarget* t, UINT, WPARAM, LPARAM, LRESULT&) {   \
         void (ThisClass::*f)() = memberFxn;                                                       \
         (static_cast<ThisClass*>(t)->*f)();                                                       \
     }},

#define ON_BN_CLICKED(id, memberFxn)                                                               \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id),                                                \
     [](::CCmdTarget* t, UINT, WPARAM, LPARAM, LRESULT&) {                                         \
         void (ThisClass::*f)() = memberFxn;                                                       \
         (static_cast<ThisClass*>(t)->*f)();                                                       \
     }},

// A program's own message with the raw wParam/lParam: LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                             \
    {static_cast<UINT>(message), 0, 0, [](::CCmdTarget* t, UINT, WPARAM w, LPARAM l, LRESULT& r) { \
         LRESULT (ThisClass::*f)(WPARAM, LPARAM) = memberFxn;                                      \
         r = (static_cast<ThisClass*>(t)->*f)(w, l);                                               \
     }},

#define PLATFORM_WINDOW_ENTRY(message, cracker, handler)                                           \
    {message, 0, 0, [](::CCmdTarget* t, UINT m, WPARAM w, LPARAM l, LRESULT& r) {                  \
         ::platform::crack::cracker<ThisClass>(static_cast<ThisClass*>(t), &ThisClass::handler, m, \
                                               w, l, r);                                           \
     }},

// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND() PLATFORM_WINDOW_ENTRY(WM_SYSCOMMAND, SysCommand, OnSysCommand)
// void OnPaint()
#define ON_WM_PAINT() PLATFORM_WINDOW_ENTRY(WM_PAINT, Paint, OnPaint)
// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                                      \
    PLATFORM_WINDOW_ENTRY(WM_QUERYDRAGICON, QueryDragIcon, OnQueryDragIcon)
// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor), for every WM_CTLCOLOR* message
#define ON_WM_CTLCOLOR() PLATFORM_WINDOW_ENTRY(::platform::kCtlColorKey, CtlColor, OnCtlColor)
// void OnMouseMove(UINT nFlags, CPoint point)
#define ON_WM_MOUSEMOVE() PLATFORM_WINDOW_ENTRY(WM_MOUSEMOVE, MouseMove, OnMouseMove)
// BOOL OnEraseBkgnd(CDC* pDC)
#define ON_WM_ERASEBKGND() PLATFORM_WINDOW_ENTRY(WM_ERASEBKGND, EraseBkgnd, OnEraseBkgnd)
// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
#define ON_WM_SETCURSOR() PLATFORM_WINDOW_ENTRY(WM_SETCURSOR, SetCursor, OnSetCursor)
// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER() PLATFORM_WINDOW_ENTRY(WM_TIMER, Timer, OnTimer)
