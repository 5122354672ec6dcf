// A shared library without the import export.
extern "C" __attribute__((visibility("default"))) int QuintorSomethingElse() { return 1; }
