// IDBFS for the SDKs' files: load before start, write back every second and on hiding the page.
#include "platform/web/persistent_folder.h"

#include <emscripten/emscripten.h>

namespace platform::web {

namespace {

// The JavaScript in EM_JS is left as written (the formatter would split its === and !==).
// clang-format off
EM_JS(void, pf_load, (const char* folderPtr), {
  var folder = UTF8ToString(folderPtr);
  var told = false;
  // One line on screen, once, for a few seconds; the game goes on underneath.
  var tell = function(text) {
    if (told) return;
    told = true;
    console.warn('twinchop: ' + text);
    if (typeof document === 'undefined' || !document.body) return;
    var note = document.createElement('div');
    note.id = 'storage-note';
    note.textContent = text;
    note.style.cssText = 'position:fixed;left:0;right:0;bottom:0;padding:6px;font:14px sans-serif;' +
                         'background:rgba(0,0,0,0.7);color:#fff;text-align:center;pointer-events:none;z-index:10';
    document.body.appendChild(note);
    setTimeout(function() { note.remove(); }, 6000);
  };
  var started = false;
  var go = function(kept) {
    if (started) return;
    started = true;
    if (!kept) tell('This browser keeps no game files: tuning and analytics last until the page closes.');
    _twinchop_files_loaded(kept ? 1 : 0);
  };
  // Best effort: a browser that declines keeps the storage as ordinary site data.
  try {
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function(granted) {
        if (!granted) console.info('twinchop: persistent storage not granted; site data may be cleared by the browser');
      }, function() {});
    }
  } catch (e) {}
  try {
    FS.mkdir(folder);
  } catch (e) {}
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    go(false);
    return;
  }
  var syncing = false;
  var again = false;
  var save = function() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function(err) {
      syncing = false;
      if (err) tell('This browser refused to store the game files; they last until the page closes.');
      if (again) { again = false; save(); }
    });
  };
  Module.saveFiles = save;
  FS.syncfs(true, function(err) {
    go(!err);
    if (err) return;
    setInterval(save, 1000);
    document.addEventListener('visibilitychange', function() { if (document.visibilityState === 'hidden') save(); });
    window.addEventListener('pagehide', save);
  });
});
// clang-format on

}  // namespace

void LoadPersistentFolder(const char* folder) {
  pf_load(folder);
}

}  // namespace platform::web
