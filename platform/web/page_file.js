// The files the page was given, by the full path in the working folder that stands for them:
// the page puts a File here (Module.usePageFile), and a texture reader opens the one a name
// stands for as it starts and reads that one to its end, part by part, whatever the page is
// given meanwhile. See page_file.cpp.

mergeInto(LibraryManager.library, {
  $TolmoPageFiles__postset: 'Module["usePageFile"] = TolmoPageFiles.use;' +
                            'Module["pageFileRead"] = TolmoPageFiles.reading;',
  $TolmoPageFiles: {
    files: {},     // by path: the file given last for it
    opened: {},    // by handle: the file a reader opened
    lastHandle: 0,
    buffer: null,  // what every part is read into on its way to the program's memory
    // `name` in the working folder now stands for `file`, in place of what was there.
    use: function (name, file) {
      var path = PATH_FS.resolve(name);
      if (FS.analyzePath(path).exists) FS.unlink(path);
      TolmoPageFiles.files[path] = file;
    },
    // The file a reader is reading now, or null.
    reading: function () {
      for (var handle in TolmoPageFiles.opened) return TolmoPageFiles.opened[handle];
      return null;
    },
    // Reads all of `blob` into the program's memory at `out`; resolves to whether it read
    // `length` bytes. Where the browser's file streams take a buffer of the reader's (Chromium,
    // Firefox), one buffer goes from part to part, so that reading leaves no garbage behind
    // it the size of the file, which a tab would hold until the next collection; WebKit's
    // take none, and there each part is a buffer of its own.
    readAll: function (blob, out, length) {
      var reader;
      try {
        reader = blob.stream().getReader({mode: 'byob'});
      } catch (noBuffersOfTheReaders) {
        return blob.arrayBuffer().then(function (bytes) {
          if (bytes.byteLength !== length) return false;
          HEAPU8.set(new Uint8Array(bytes), out);
          return true;
        });
      }
      var at = 0;
      function next() {
        var buffer = TolmoPageFiles.buffer || new ArrayBuffer(1 << 20);
        TolmoPageFiles.buffer = null;  // the read takes it, and gives it back
        var view = new Uint8Array(buffer, 0, Math.min(buffer.byteLength, length - at));
        return reader.read(view).then(function (result) {
          if (result.done) return false;
          HEAPU8.set(result.value, out + at);
          at += result.value.byteLength;
          TolmoPageFiles.buffer = result.value.buffer;
          return at < length ? next() : true;
        });
      }
      return (length > 0 ? next() : Promise.resolve(true)).finally(function () {
        reader.releaseLock();
      });
    },
  },

  tolmo_page_file_open__deps: ['$TolmoPageFiles', '$PATH_FS', '$FS'],
  tolmo_page_file_open: function (name) {
    var file = TolmoPageFiles.files[PATH_FS.resolve(UTF8ToString(name))];
    if (!file) return 0;
    TolmoPageFiles.opened[++TolmoPageFiles.lastHandle] = file;
    return TolmoPageFiles.lastHandle;
  },

  tolmo_page_file_size__deps: ['$TolmoPageFiles'],
  tolmo_page_file_size: function (handle) { return TolmoPageFiles.opened[handle].size; },

  tolmo_page_file_close__deps: ['$TolmoPageFiles'],
  tolmo_page_file_close: function (handle) { delete TolmoPageFiles.opened[handle]; },

  tolmo_page_file_read__deps: ['$TolmoPageFiles'],
  tolmo_page_file_read: function (handle, offset, out, length) {
    var file = TolmoPageFiles.opened[handle];
    return Asyncify.handleSleep(function (wakeUp) {
      TolmoPageFiles.readAll(file.slice(offset, offset + length), out, length).then(
          function (read) { wakeUp(read ? 1 : 0); }, function () { wakeUp(0); });
    });
  },
});
