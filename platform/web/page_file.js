// The files the page was given, by the full path in the working folder that stands for them:
// a texture chosen in the page's chooser (#texture-file) or dropped on the picture (#tolmo)
// takes the texture's place, and a texture reader opens the one a name stands for as it starts
// and reads that one to its end, part by part, whatever the page is given meanwhile. See
// page_file.cpp.

mergeInto(LibraryManager.library, {
  $TolmoPageFiles__postset: 'Module["pageFileRead"] = TolmoPageFiles.reading;',
  $TolmoPageFiles: {
    files: {},     // by path: the file given last for it
    opened: {},    // by handle: the file a reader opened
    lastHandle: 0,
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
  },

  // START reads the file itself, the parts it needs, when it needs them; a START that is
  // reading one reads it to its end, and the file chosen meanwhile is the next START's.
  tolmo_page_file_watch__deps: ['$TolmoPageFiles'],
  tolmo_page_file_watch: function (name) {
    var texture = UTF8ToString(name);
    var chooser = document.getElementById('texture-file');
    var place = document.getElementById('tolmo');
    var status = document.getElementById('texture-status');
    function useTexture(file) {
      TolmoPageFiles.use(texture, file);
      var read = TolmoPageFiles.reading();
      status.textContent = read
          ? file.name + ' is the texture from the next START on: this one goes on reading ' +
                read.name + '.'
          : file.name + ' is the texture now: press START.';
      var start = place.querySelector('button');
      if (start) start.focus();
    }
    chooser.addEventListener('change', function () {
      if (chooser.files.length > 0) useTexture(chooser.files[0]);
      chooser.value = '';
    });
    place.addEventListener('dragover', function (event) {
      event.preventDefault();
      place.classList.add('dropping');
    });
    place.addEventListener('dragleave', function () { place.classList.remove('dropping'); });
    place.addEventListener('drop', function (event) {
      event.preventDefault();
      place.classList.remove('dropping');
      if (event.dataTransfer.files.length > 0) useTexture(event.dataTransfer.files[0]);
    });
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
      file.slice(offset, offset + length).arrayBuffer().then(function (bytes) {
        var read = bytes.byteLength === length;
        if (read) HEAPU8.set(new Uint8Array(bytes), out);
        // The part's memory goes back at once, not at the tab's next collection: garbage the
        // size of the file after each read would pile up as a large texture is read again
        // and again. A browser older than ArrayBuffer's transfer leaves it to the collection.
        if (bytes.transfer) bytes.transfer(0);
        wakeUp(read ? 1 : 0);
      }, function () { wakeUp(0); });
    });
  },
});
