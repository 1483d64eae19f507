// A component wired to a loopback test server, for tests of transfers: the port points at the
// server, the host counts message processing, the transfer's events are recorded, and a fresh
// folder takes the files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tests/support/download_events.h"
#include "tests/support/recording_host.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_http_server.h"
#include "tests/support/wu_access.h"
#include "update_engine/model/wu_web_update.h"

namespace wu::testing {

class TransferFixture : public ::testing::Test {
 protected:
  TransferFixture() : host(std::make_shared<RecordingHost>()), component(host) {
    component.SetHTTPPort(server.port());
    events.Attach(component);
  }

  // File mode as the update download uses it (Content-Length required).
  void Download(const std::string& path, const Text& file_name) {
    TwuWebUpdateAccess::HTTPDownload(component, TestHttpServer::url(path), component.UserName(),
                                     component.Password(), true, true, file_name);
  }
  void Download(const std::string& path) { Download(path, target()); }
  // Memory mode as the page reader uses it.
  void ReadPage(const std::string& path) {
    TwuWebUpdateAccess::HTTPDownload(component, TestHttpServer::url(path), component.UserName(),
                                     component.Password(), false, false, u"");
  }

  // The default output file in the test's folder.
  Text target() const { return folder.folder() + u"update.exe"; }
  std::string target_path() const { return (folder.path() / "update.exe").string(); }
  // Contents of the default output file; none when there is no such file.
  std::optional<std::string> TargetContents() const;

  // A proxy configured on the machine must not stand between the tests and their server.
  ScopedEnv no_proxy{"no_proxy", "127.0.0.1,localhost"};
  TestHttpServer server;
  ScopedTempDir folder;
  std::shared_ptr<RecordingHost> host;
  TwuWebUpdate component;
  DownloadEvents events;
};

// Contents of the file at Path; none when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);
// Writes Bytes to a new file at Path (replacing one).
void WriteFileBytes(const std::string& path, const std::string& bytes);
// A loopback port at which nothing listens.
std::uint16_t RefusedPort();

}  // namespace wu::testing
