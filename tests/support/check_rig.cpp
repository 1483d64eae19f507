/*
 * Builds update information pages from PageTags and assembles CheckRig. The constructor serves a
 * default page and an update file from a loopback server, points the component at it, and attaches
 * the recorder. ServePage and ServeUpdateFile keep copies of the bytes they serve. Expand later
 * derives the expected OnDownload lines from those sizes, so a test that re-serves content gets
 * matching expectations.
 */
#include "tests/support/check_rig.h"

#include <algorithm>

#include "update_engine/text/utf.h"

namespace wu::testing {
namespace {

std::string MetaLine(const std::string& name, const std::string& value) {
  return "<META NAME=\"" + name + "\" CONTENT=\"" + value + "\">\r\n";
}

// The search resumes after the inserted text, so a replacement that contains the searched text
// cannot loop forever.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// Tags come out in a fixed order with CRLF line endings; a tag whose value is empty gets no META
// line at all.
std::string MakePage(const PageTags& Tags) {
  std::string page = "<HTML><HEAD><TITLE>Updates</TITLE>\r\n";
  const std::pair<const char*, const std::string*> tags[] = {
      {"wuProduct", &Tags.product},
      {"wuVersion", &Tags.version},
      {"wuDownload", &Tags.download},
      {"wuClientSideName", &Tags.client_file_name},
      {"wuRunParameters", &Tags.run_parameters},
      {"wuRedirection", &Tags.redirection},
  };
  for (const auto& [name, value] : tags)
    if (!value->empty()) page += MetaLine(name, *value);
  return page + "</HEAD><BODY>Release notes</BODY></HTML>\r\n";
}

std::vector<std::string> Join(std::vector<std::string> Head, const std::vector<std::string>& Tail) {
  Head.insert(Head.end(), Tail.begin(), Tail.end());
  return Head;
}

// For example, Tagged(&PageTags::version, "3.0") gives the default tags with only the version
// changed.
PageTags Tagged(std::string PageTags::*Field, std::string Value) {
  PageTags tags;
  tags.*Field = std::move(Value);
  return tags;
}

// Members are built in declaration order (server, dir, recorder, host, component), so the recorder
// exists before the host takes a reference to it.
CheckRig::CheckRig(std::string UpdateFile)
    : host(std::make_shared<EventRecordingHost>(recorder)), component(host) {
  ServePage(PageTags{});
  ServeUpdateFile(std::move(UpdateFile));
  component.SetHTTPPort(server.port());
  component.ProductInfo().SetURL(TestHttpServer::url("/page.html"));
  component.SetTargetFolder(Folder());
  // Only uoTerminate is set, which keeps uoRunUpdate off, as the header promises.
  component.SetOptions({uoTerminate});
  recorder.Attach(component);
}

void CheckRig::ServePage(std::string Page) {
  page_ = std::move(Page);
  server.Route("/page.html", Response::Ok(page_));
}

void CheckRig::ServeUpdateFile(std::string Bytes) {
  update_file_ = std::move(Bytes);
  server.Route("/update.run", Response::Ok(update_file_));
}

std::string CheckRig::FileUtf8() const { return ToUtf8(File()); }

// The sizes are read at call time, so pages or files served after construction are reflected.
std::vector<std::string> CheckRig::Expand(const std::vector<std::string>& Events) const {
  const std::string page_size = std::to_string(page_.size());
  std::vector<std::string> expanded;
  for (std::string event : Events) {
    if (event == "$BLOCKS") {
      const std::string total = std::to_string(update_file_.size());
      // Each step adds 1025 bytes and clamps at the total. For a 3000-byte file this gives
      // downloaded=1025, 2050 and 3000. An empty file adds no lines.
      for (std::size_t done = 0; done < update_file_.size();) {
        done = std::min(done + 1025, update_file_.size());
        expanded.push_back("OnDownload total=" + total + " downloaded=" + std::to_string(done));
      }
      continue;
    }
    // The page is expected to arrive in one event, so total and downloaded are both the page's
    // size.
    ReplaceAll(event, "$PAGE", "OnDownload total=" + page_size + " downloaded=" + page_size);
    ReplaceAll(event, "$FILE", FileUtf8());
    expanded.push_back(std::move(event));
  }
  return expanded;
}

}  // namespace wu::testing
