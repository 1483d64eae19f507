// Types of the update component's interface: texts, options, version formats and events.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace wu {

// Every text of the component is UTF-16, so that lengths, windows and comparisons stated in
// characters hold code unit for code unit. An empty text and an absent text are the same.
using Text = std::u16string;

// An ordered list of text lines (the page read last, one entry per line).
using TextLines = std::vector<Text>;

class TwuWebUpdate;

enum TwuUpdateOption : std::uint8_t {
  uoRunUpdate = 0,  // start the downloaded file
  uoTerminate = 1,  // ask the application to end after the start
  uoOverwrite = 2,  // replace an existing file of the same name
};

// Set of TwuUpdateOption, stored in one byte: bit value 1 << ordinal.
class TwuUpdateOptions {
 public:
  constexpr TwuUpdateOptions() = default;
  constexpr TwuUpdateOptions(std::initializer_list<TwuUpdateOption> members) {
    for (TwuUpdateOption m : members) Include(m);
  }
  static constexpr TwuUpdateOptions FromBits(std::uint8_t bits) {
    TwuUpdateOptions set;
    set.bits_ = static_cast<std::uint8_t>(bits & 0x07);
    return set;
  }

  constexpr bool Contains(TwuUpdateOption member) const { return (bits_ & Bit(member)) != 0; }
  constexpr void Include(TwuUpdateOption member) { bits_ = static_cast<std::uint8_t>(bits_ | Bit(member)); }
  constexpr void Exclude(TwuUpdateOption member) {
    bits_ = static_cast<std::uint8_t>(bits_ & ~Bit(member));
  }
  constexpr std::uint8_t Bits() const { return bits_; }

  friend constexpr bool operator==(TwuUpdateOptions, TwuUpdateOptions) = default;

 private:
  static constexpr std::uint8_t Bit(TwuUpdateOption member) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(member));
  }
  std::uint8_t bits_ = 0;
};

// Rule for comparing the installed and the published version. A value outside the three
// members can be stored (it compares as "not newer").
enum TwuVersionFormat : std::uint8_t {
  vfStandard = 0,  // dotted whole numbers
  vfString = 1,    // plain text order
  vfNumber = 2,    // decimal numbers
};

// Events: a callable bound to an object; "assigned" when it holds a target. Sender is always
// the component. Reference parameters are the "var" parameters that a handler may change.
using TNotifyEvent = std::function<void(TwuWebUpdate& Sender)>;
using TDownloadEvent = std::function<void(TwuWebUpdate& Sender, std::int32_t Total, std::int32_t Downloaded)>;
using TShowInfoEvent = std::function<void(TwuWebUpdate& Sender, bool& ShowInfo, bool& CheckForUpdate)>;
using TAfterShowInfoEvent = std::function<void(TwuWebUpdate& Sender, bool CheckForUpdate)>;
using TGetClientFileNameEvent = std::function<void(TwuWebUpdate& Sender, Text& FileName)>;
using TDownloadFileEvent = std::function<void(TwuWebUpdate& Sender, const Text& FileName)>;
using TClientFileExistsEvent = std::function<void(TwuWebUpdate& Sender, Text& FileName, bool& Overwrite)>;
using TUpdateAvailableEvent = std::function<void(TwuWebUpdate& Sender, const Text& ActualVersion,
                                                 const Text& NewVersion, bool& CanUpdate)>;

}  // namespace wu
