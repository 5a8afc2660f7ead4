// The tests compiled to WebAssembly see the environment Node.js was started in, as the native
// tests see theirs (TOLMO_BMPSUITE_REFS, for one).
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  Object.assign(ENV, process.env);
}]);
