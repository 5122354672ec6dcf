#include "zFirebirdClient.h"

#include <QCoreApplication>

#include <dlfcn.h>

namespace {

// fb_shutdown's reason fb_shutrsn_app_stopped, and how long it may wait for
// the library's threads and attachments, in milliseconds (0 would wait for
// ever).
constexpr int kApplicationStopped = -3;
constexpr unsigned int kShutdownTimeoutMs = 10000;

}  // namespace

void ShutDownFirebirdClient() {
  // RTLD_NOLOAD: a reference to the library only when it is loaded already.
  void* library = ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return;
  using TShutdown = int (*)(unsigned int timeout, int reason);
  if (auto shutdown = reinterpret_cast<TShutdown>(::dlsym(library, "fb_shutdown")))
    shutdown(kShutdownTimeoutMs, kApplicationStopped);
  ::dlclose(library);
}

void ShutDownFirebirdClientAtExit() {
  static const bool registered = [] {
    qAddPostRoutine(&ShutDownFirebirdClient);
    return true;
  }();
  (void)registered;
}
