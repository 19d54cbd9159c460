// The SDKs' files (tuning cache, analytics journal, upload state) kept in the browser's IndexedDB: the
// data folder is an IDBFS mount, loaded before the session starts and written back every second and
// when the page is hidden. Each write-back is one IndexedDB transaction, so a reload sees the folder as
// it was at one write-back or the next, never a mix; the files themselves keep their atomic rename.
#pragma once

namespace platform::web {

// Mounts `folder`, asks the browser for persistent storage and loads what was kept; then calls the
// program's exported twinchop_files_loaded(kept) from the browser's event loop, `kept` 0 when the
// browser refuses storage (the page then says so once on screen and the game plays on with files in
// memory only).
void LoadPersistentFolder(const char* folder);

}  // namespace platform::web
