/*
 * Finds message-map entries by walking a class's chain of maps, and gives CCmdTarget, the root of
 * every chain, an empty map of its own. OnCmdMsg looks up a WM_COMMAND entry by notification code
 * and id, then runs its thunk.
 */
#include "platform/MessageMap.h"

namespace platform {

const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id) {
    // Each map's base function returns the parent class's map, so derived entries are found before
    // base ones; CCmdTarget's null base ends the walk.
    for (; map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* entry = map->entries; entry->message != 0; ++entry) {
            if (entry->message == message && entry->code == code && entry->id == id) {
                return entry;
            }
        }
    }
    return nullptr;
}

} // namespace platform

const platform::MessageMap* CCmdTarget::GetThisMessageMap() {
    static const platform::MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const platform::MessageMap map = {nullptr, entries};
    return &map;
}

const platform::MessageMap* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam) {
    const platform::MessageMapEntry* entry =
        platform::FindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (entry == nullptr) {
        return FALSE;
    }
    LRESULT ignored = 0;
    // The handler's own result is dropped; the caller learns only that a handler ran.
    entry->thunk(this, WM_COMMAND, wParam, lParam, ignored);
    return TRUE;
}
