/*
 * Calls curl_global_init once per process through a function-local static and throws whenever that
 * first result was an error.
 */
#include "update_engine/platform/linux/curl_handles.h"

#include <stdexcept>

namespace wu::platform::curl {

void EnsureGlobalInit() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (result != CURLE_OK) throw std::runtime_error("the HTTP library could not be initialised");
}

}  // namespace wu::platform::curl
