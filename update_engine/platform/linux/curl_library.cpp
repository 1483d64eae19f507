// libcurl, loaded when the first transfer needs it instead of when the program starts. With the
// libraries it brings along (TLS, LDAP, SSH, Kerberos, IDN and more, none of which a plain HTTP
// transfer uses) it took longer to load than the updater's whole window took to appear, and the
// updater makes its first request seconds after that. The engine calls the usual curl_*
// functions; those defined here forward to the loaded library.
#define CURL_DISABLE_TYPECHECK  // the checking macros would rename the definitions below
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <stdexcept>
#include <string>

namespace wu::platform::curl {
namespace {

// The shared library of the runtime package that the development package links against.
constexpr char kLibraryName[] = "libcurl.so.4";

struct Library {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_free) free;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_pause) easy_pause;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
};

template <typename Function>
void Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  if (function == nullptr) throw std::runtime_error(std::string("the HTTP library lacks ") + name);
}

Library Load() {
  // Never closed: the library stays for the rest of the process, as a linked one would.
  void* const library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    throw std::runtime_error(std::string("the HTTP library cannot be loaded: ") + ::dlerror());
  Library l{};
  Resolve(library, "curl_global_init", l.global_init);
  Resolve(library, "curl_free", l.free);
  Resolve(library, "curl_easy_init", l.easy_init);
  Resolve(library, "curl_easy_setopt", l.easy_setopt);
  Resolve(library, "curl_easy_pause", l.easy_pause);
  Resolve(library, "curl_easy_cleanup", l.easy_cleanup);
  Resolve(library, "curl_multi_init", l.multi_init);
  Resolve(library, "curl_multi_add_handle", l.multi_add_handle);
  Resolve(library, "curl_multi_remove_handle", l.multi_remove_handle);
  Resolve(library, "curl_multi_perform", l.multi_perform);
  Resolve(library, "curl_multi_poll", l.multi_poll);
  Resolve(library, "curl_multi_info_read", l.multi_info_read);
  Resolve(library, "curl_multi_cleanup", l.multi_cleanup);
  Resolve(library, "curl_slist_append", l.slist_append);
  Resolve(library, "curl_slist_free_all", l.slist_free_all);
  Resolve(library, "curl_url", l.url);
  Resolve(library, "curl_url_set", l.url_set);
  Resolve(library, "curl_url_get", l.url_get);
  Resolve(library, "curl_url_cleanup", l.url_cleanup);
  return l;
}

// Loaded once per process, on first use (thread-safe); throws when it cannot be.
const Library& Curl() {
  static const Library library = Load();
  return library;
}

}  // namespace
}  // namespace wu::platform::curl

using wu::platform::curl::Curl;

extern "C" {

CURLcode curl_global_init(long flags) { return Curl().global_init(flags); }
void curl_free(void* p) { Curl().free(p); }

CURL* curl_easy_init(void) { return Curl().easy_init(); }
void curl_easy_cleanup(CURL* curl) { Curl().easy_cleanup(curl); }
CURLcode curl_easy_pause(CURL* handle, int bitmask) { return Curl().easy_pause(handle, bitmask); }

// The one argument after the option has the type that the option's number range names.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  std::va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = Curl().easy_setopt(curl, option, va_arg(arguments, long));
  } else if (option < CURLOPTTYPE_OFF_T) {
    // Objects and functions alike are passed as pointers of one size on this platform.
    result = Curl().easy_setopt(curl, option, va_arg(arguments, void*));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = Curl().easy_setopt(curl, option, va_arg(arguments, curl_off_t));
  } else {
    result = Curl().easy_setopt(curl, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return result;
}

CURLM* curl_multi_init(void) { return Curl().multi_init(); }
CURLMcode curl_multi_add_handle(CURLM* multi_handle, CURL* curl_handle) {
  return Curl().multi_add_handle(multi_handle, curl_handle);
}
CURLMcode curl_multi_remove_handle(CURLM* multi_handle, CURL* curl_handle) {
  return Curl().multi_remove_handle(multi_handle, curl_handle);
}
CURLMcode curl_multi_perform(CURLM* multi_handle, int* running_handles) {
  return Curl().multi_perform(multi_handle, running_handles);
}
CURLMcode curl_multi_poll(CURLM* multi_handle, struct curl_waitfd extra_fds[], unsigned int extra_nfds,
                          int timeout_ms, int* ret) {
  return Curl().multi_poll(multi_handle, extra_fds, extra_nfds, timeout_ms, ret);
}
CURLMsg* curl_multi_info_read(CURLM* multi_handle, int* msgs_in_queue) {
  return Curl().multi_info_read(multi_handle, msgs_in_queue);
}
CURLMcode curl_multi_cleanup(CURLM* multi_handle) { return Curl().multi_cleanup(multi_handle); }

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* data) {
  return Curl().slist_append(list, data);
}
void curl_slist_free_all(struct curl_slist* list) { Curl().slist_free_all(list); }

CURLU* curl_url(void) { return Curl().url(); }
CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
  return Curl().url_set(handle, what, part, flags);
}
CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
  return Curl().url_get(handle, what, part, flags);
}
void curl_url_cleanup(CURLU* handle) { Curl().url_cleanup(handle); }

}  // extern "C"
