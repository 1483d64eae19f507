/*
 * Checks the update component's model directly: the defaults of a new TwuWebUpdate, the read-only
 * Version, how SetURL adds a scheme, what ApplyStoredSettings copies into a component, how events
 * are dispatched, the headless host and the option bit set. TwuWebUpdateAccess opens internal
 * counters and dispatch calls to the tests, so events can be raised with chosen values and no
 * transfer.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/wu_access.h"
#include "update_engine/model/wu_stored_settings.h"
#include "update_engine/model/wu_web_update.h"
#include "update_engine/text/utf.h"

namespace wu {
namespace {

TEST(ComponentModel, NewComponentHasTheDocumentedDefaults) {
  TwuWebUpdate c;
  // 3 is uoRunUpdate (1) plus uoTerminate (2). Those bit values follow from OptionSetBits below
  // and from the stored settings test, where all three options give 7.
  EXPECT_EQ(c.Options().Bits(), 3);
  EXPECT_EQ(c.HTTPPort(), 80u);
  EXPECT_EQ(c.Version(), u"1.21");
  EXPECT_EQ(c.UserName(), u"");
  EXPECT_EQ(c.Password(), u"");
  EXPECT_EQ(c.TargetFolder(), u"");
  EXPECT_EQ(c.ProductInfo().URL(), u"http://");
  EXPECT_EQ(c.ProductInfo().Version(), u"1.0");
  EXPECT_EQ(c.ProductInfo().VersionFormat(), vfStandard);

  const TwuTagInfo& tags = c.TagInfo();
  EXPECT_EQ(tags.Author(), u"wuAuthor");
  EXPECT_EQ(tags.Email(), u"wuEmail");
  EXPECT_EQ(tags.ClientFileName(), u"wuClientSideName");
  EXPECT_EQ(tags.Download(), u"wuDownload");
  EXPECT_EQ(tags.ProductName(), u"wuProduct");
  EXPECT_EQ(tags.Redirection(), u"wuRedirection");
  EXPECT_EQ(tags.RunParameters(), u"wuRunParameters");
  EXPECT_EQ(tags.Version(), u"wuVersion");

  EXPECT_EQ(c.InfoCaption().OkButton(), u"&OK");
  EXPECT_EQ(c.InfoCaption().CancelButton(), u"&Cancel");
  EXPECT_EQ(c.InfoCaption().CheckForUpdate(), u"C&heck for updates in the future");

  EXPECT_FALSE(c.Active());
  // Every field that page parsing fills starts empty, as do the page lines and the trusted keys.
  for (const Text* result : {&c.ProductVersion(), &c.UpdateURL(), &c.ClientFileName(), &c.RedirectionURL(),
                             &c.Author(), &c.EMail(), &c.ProductName(), &c.RunParameters()}) {
    EXPECT_TRUE(result->empty());
  }
  EXPECT_TRUE(c.Info().empty());
  EXPECT_TRUE(c.TrustedKeys().empty());
  EXPECT_FALSE(TwuWebUpdateAccess::DialogMade(c));
  EXPECT_FALSE(c.OnDownload() || c.OnDownloadError() || c.OnUpdateAvailable() || c.OnBeforeShowInfo());
}

TEST(ComponentModel, VersionIgnoresWrites) {
  TwuWebUpdate c;
  // Neither SetVersion nor a stored Version changes the value; the component keeps 1.21.
  c.SetVersion(u"9.9");
  EXPECT_EQ(c.Version(), u"1.21");
  TwuStoredSettings stored;
  stored.Version = u"2.0";
  ApplyStoredSettings(stored, c);
  EXPECT_EQ(c.Version(), u"1.21");
}

TEST(ComponentModel, SetURLPutsTheSchemeInFrontUnlessPresentInAnyCase) {
  const struct {
    const char16_t* written;
    const char16_t* read;
  } cases[] = {
      {u"server/page.html", u"http://server/page.html"},
      {u"HTTP://Server/x", u"HTTP://Server/x"},
      {u"hTtP://a", u"hTtP://a"},
      {u"https://server/x", u"http://https://server/x"},
      {u" http://server", u"http:// http://server"},
      {u"http:/", u"http://http:/"},
      {u"", u"http://"},
      {u"http://", u"http://"},
  };
  for (const auto& row : cases) {
    TwuProductInfo info;
    info.SetURL(row.written);
    EXPECT_EQ(info.URL(), row.read) << ToUtf8(row.written);
  }
}

TEST(ComponentModel, StoredSettingsPassTheURLThroughTheSetter) {
  TwuWebUpdate c;
  TwuStoredSettings stored;
  stored.URL = u"example.org/info.html";
  stored.ProductVersion = u"0.0";
  stored.VersionFormat = vfString;
  stored.Options = {uoRunUpdate, uoTerminate, uoOverwrite};
  ApplyStoredSettings(stored, c);
  EXPECT_EQ(c.ProductInfo().URL(), u"http://example.org/info.html");
  EXPECT_EQ(c.ProductInfo().Version(), u"0.0");
  EXPECT_EQ(c.ProductInfo().VersionFormat(), vfString);
  // 7 = uoRunUpdate 1 + uoTerminate 2 + uoOverwrite 4.
  EXPECT_EQ(c.Options().Bits(), 7);
  EXPECT_EQ(c.Password(), u"");
}

TEST(ComponentModel, DispatchRaisesOnlyAssignedEventsWithCurrentCounters) {
  TwuWebUpdate c;
  // With no handler assigned, dispatch does nothing and must not throw.
  TwuWebUpdateAccess::DoDownload(c);  // unassigned: nothing happens
  TwuWebUpdateAccess::DoDownloadError(c);

  int calls = 0;
  c.SetOnDownload([&](TwuWebUpdate& sender, std::int32_t total, std::int32_t downloaded) {
    EXPECT_EQ(&sender, &c);
    EXPECT_EQ(total, 3000);
    EXPECT_EQ(downloaded, 1025);
    ++calls;
  });
  // The counters are set before dispatch; the handler checks that it gets these current values and
  // the component itself as sender.
  TwuWebUpdateAccess::FileSize(c) = 3000;
  TwuWebUpdateAccess::DownloadedSize(c) = 1025;
  TwuWebUpdateAccess::DoDownload(c);
  EXPECT_EQ(calls, 1);
}

TEST(ComponentModel, HeadlessHostHasNoDialogAndRecordsTermination) {
  TwuHeadlessHost host;
  // The host has no dialog to make and throws instead, counts each Terminate call, and reports a
  // main window handle of 0.
  EXPECT_THROW(host.CreateInfoDialog(), std::runtime_error);
  host.Terminate();
  EXPECT_EQ(host.TerminateRequests(), 1);
  EXPECT_EQ(host.MainWindowHandle(), 0u);
}

TEST(ComponentModel, OptionSetBits) {
  TwuUpdateOptions set{uoOverwrite};
  EXPECT_EQ(set.Bits(), 4);
  // Include and Exclude change single bits: {uoOverwrite} is 4, and after adding uoRunUpdate and
  // removing uoOverwrite, 1 is left.
  set.Include(uoRunUpdate);
  EXPECT_TRUE(set.Contains(uoRunUpdate));
  EXPECT_FALSE(set.Contains(uoTerminate));
  set.Exclude(uoOverwrite);
  EXPECT_EQ(set.Bits(), 1);
}

}  // namespace
}  // namespace wu
