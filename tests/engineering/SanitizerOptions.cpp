// The database client libraries load and unload plugins that keep
// thread-local storage. The leak checker's record of such storage goes stale
// when a plugin is unloaded and crashes it at exit once both the MariaDB and
// the Firebird client have run in one process: a fault of the sanitizer
// runtime, not of the program. Without intercepting __tls_get_addr the record
// is not kept. Options given in ASAN_OPTIONS still apply on top of these.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
