// A headless host that counts how often the component lets it process messages and can run a
// test's action there, as a window's message handler would.
#pragma once

#include <functional>

#include "update_engine/model/wu_host.h"

namespace wu::testing {

class RecordingHost : public TwuHeadlessHost {
 public:
  void ProcessMessages() override {
    ++process_messages;
    if (on_process_messages) on_process_messages();
  }

  int process_messages = 0;
  std::function<void()> on_process_messages;
};

}  // namespace wu::testing
