// The files the page was given, by the full path in the working folder that stands for them:
// the page puts a File here (Module.usePageFile) and the texture reader reads it part by
// part. See page_file.cpp.

mergeInto(LibraryManager.library, {
  $TolmoPageFiles__postset: 'Module["usePageFile"] = TolmoPageFiles.use;',
  $TolmoPageFiles: {
    files: null,
    // `name` in the working folder now stands for `file`, in place of what was there.
    use: function (name, file) {
      var path = PATH_FS.resolve(name);
      if (FS.analyzePath(path).exists) FS.unlink(path);
      TolmoPageFiles.files = TolmoPageFiles.files || {};
      TolmoPageFiles.files[path] = file;
    },
    find: function (name) {
      var files = TolmoPageFiles.files;
      return files ? files[PATH_FS.resolve(UTF8ToString(name))] : undefined;
    },
  },

  tolmo_page_file_size__deps: ['$TolmoPageFiles', '$PATH_FS', '$FS'],
  tolmo_page_file_size: function (name) {
    var file = TolmoPageFiles.find(name);
    return file ? file.size : -1;
  },

  tolmo_page_file_read__deps: ['$TolmoPageFiles'],
  tolmo_page_file_read: function (name, offset, out, length) {
    var file = TolmoPageFiles.find(name);
    return Asyncify.handleSleep(function (wakeUp) {
      file.slice(offset, offset + length).arrayBuffer().then(function (bytes) {
        if (bytes.byteLength !== length) return wakeUp(0);
        HEAPU8.set(new Uint8Array(bytes), out);
        wakeUp(1);
      }, function () { wakeUp(0); });
    });
  },
});
