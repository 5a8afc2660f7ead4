// The tests compiled to WebAssembly see the environment Node.js was started in, as the native
// tests see theirs (TOLMO_BMPSUITE_REFS, for one). A program that reads no environment has
// none to fill.
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  if (typeof ENV !== 'undefined') Object.assign(ENV, process.env);
}]);
