// Everything a test of the whole check needs: a loopback server with the update information
// page and the update file, a target folder, and a component whose events are recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/event_recorder.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_http_server.h"
#include "tests/support/transfer_fixture.h"
#include "update_engine/model/wu_web_update.h"

namespace wu::testing {

// The META lines of an update information page; empty values leave their line out.
struct PageTags {
  std::string product = "Sample Viewer";
  std::string version = "2.0";
  std::string download = "http://127.0.0.1/update.run";
  std::string client_file_name = "update.run";
  std::string run_parameters;
  std::string redirection;
};
std::string MakePage(const PageTags& Tags);
// The default tags with one of them changed.
PageTags Tagged(std::string PageTags::*Field, std::string Value);

// Head followed by Tail.
std::vector<std::string> Join(std::vector<std::string> Head, const std::vector<std::string>& Tail);

class CheckRig {
 public:
  // Serves MakePage({}) at /page.html and UpdateFile at /update.run; the component reads
  // /page.html from the server, stores into Folder(), and has its events recorded. Options
  // start without uoRunUpdate, so nothing is started unless a test asks for it.
  explicit CheckRig(std::string UpdateFile = PatternBytes(3000));

  void ServePage(const PageTags& Tags) { ServePage(MakePage(Tags)); }
  void ServePage(std::string Page);
  void ServeUpdateFile(std::string Bytes);

  // The target folder, ending with "/", and the default path of the update file in it.
  Text Folder() const { return dir.folder(); }
  Text File() const { return Folder() + u"update.run"; }
  std::string FileUtf8() const;
  // The update file's bytes as served.
  const std::string& UpdateFile() const { return update_file_; }

  // Runs the check; the events land in recorder.events.
  bool Check() { return component.CheckForAnUpdate(); }
  // Expected events as tables write them: "$PAGE" stands for the page's OnDownload line,
  // "$FILE" for File(), and an entry "$BLOCKS" for the OnDownload lines of the update file.
  std::vector<std::string> Expand(const std::vector<std::string>& Events) const;

  TestHttpServer server;
  ScopedTempDir dir;
  EventRecorder recorder;
  std::shared_ptr<EventRecordingHost> host;
  TwuWebUpdate component;

 private:
  std::string page_;
  std::string update_file_;
};

}  // namespace wu::testing
