// The three settings objects that the update component owns.
#pragma once

#include "update_engine/model/wu_types.h"

namespace wu {

// The application's side of the check: where the information page is, which version runs now
// and how versions compare.
class TwuProductInfo {
 public:
  TwuProductInfo();
  virtual ~TwuProductInfo() = default;

  const Text& URL() const { return FURL; }
  // Puts "http://" in front of an address that does not start with it (ASCII case ignored).
  void SetURL(Text Value);

  const Text& Version() const { return FVersion; }
  void SetVersion(Text Value) { FVersion = std::move(Value); }

  TwuVersionFormat VersionFormat() const { return FVersionFormat; }
  void SetVersionFormat(TwuVersionFormat Value) { FVersionFormat = Value; }

 private:
  Text FURL;
  Text FVersion;
  TwuVersionFormat FVersionFormat = vfStandard;
};

// The names of the META tags looked for on the information page.
class TwuTagInfo {
 public:
  TwuTagInfo();
  virtual ~TwuTagInfo() = default;

  const Text& Author() const { return FAuthor; }
  void SetAuthor(Text Value) { FAuthor = std::move(Value); }
  const Text& Email() const { return FEmail; }
  void SetEmail(Text Value) { FEmail = std::move(Value); }
  const Text& ClientFileName() const { return FClientFileName; }
  void SetClientFileName(Text Value) { FClientFileName = std::move(Value); }
  const Text& Download() const { return FDownload; }
  void SetDownload(Text Value) { FDownload = std::move(Value); }
  const Text& ProductName() const { return FProductName; }
  void SetProductName(Text Value) { FProductName = std::move(Value); }
  const Text& Redirection() const { return FRedirection; }
  void SetRedirection(Text Value) { FRedirection = std::move(Value); }
  const Text& RunParameters() const { return FRunParameters; }
  void SetRunParameters(Text Value) { FRunParameters = std::move(Value); }
  const Text& Version() const { return FVersion; }
  void SetVersion(Text Value) { FVersion = std::move(Value); }

 private:
  Text FAuthor;
  Text FEmail;
  Text FClientFileName;
  Text FDownload;
  Text FProductName;
  Text FRedirection;
  Text FRunParameters;
  Text FVersion;
};

// Captions of the information dialog; "&" marks the keyboard accelerator.
class TwuInfoCaption {
 public:
  TwuInfoCaption();
  virtual ~TwuInfoCaption() = default;

  const Text& OkButton() const { return FOk; }
  void SetOkButton(Text Value) { FOk = std::move(Value); }
  const Text& CancelButton() const { return FCancel; }
  void SetCancelButton(Text Value) { FCancel = std::move(Value); }
  const Text& CheckForUpdate() const { return FCheckforUpdate; }
  void SetCheckForUpdate(Text Value) { FCheckforUpdate = std::move(Value); }

 private:
  Text FOk;
  Text FCancel;
  Text FCheckforUpdate;
};

}  // namespace wu
