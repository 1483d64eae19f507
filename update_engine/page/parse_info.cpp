// Taking the release fields from the tag lines of the page held in FInfo.
#include <array>
#include <utility>

#include "update_engine/model/wu_web_update.h"
#include "update_engine/page/tag_name.h"

namespace wu {

void TwuWebUpdate::ParseInfo() {
  FRedirectionURL.clear();
  FProductVersion.clear();
  FUpdateURL.clear();
  FClientFileName.clear();
  FAuthor.clear();
  FEMail.clear();
  FProductName.clear();
  FRunParameters.clear();

  // Tag settings are read afresh at every parse. Each pairing is tried on its own, so one line
  // fills every field whose setting holds its name.
  const TwuTagInfo& tags = *FTagInfo;
  const std::array<std::pair<const Text*, Text*>, 8> fields = {{
      {&tags.ProductName(), &FProductName},
      {&tags.ClientFileName(), &FClientFileName},
      {&tags.Version(), &FProductVersion},
      {&tags.Author(), &FAuthor},
      {&tags.Email(), &FEMail},
      {&tags.Download(), &FUpdateURL},
      {&tags.Redirection(), &FRedirectionURL},
      {&tags.RunParameters(), &FRunParameters},
  }};

  const std::size_t line_count = FInfo.size();
  for (std::size_t i = 0; i < line_count; ++i) {
    const Text& line = FInfo[i];
    const std::optional<Text> name = TagNameOf(line);
    if (!name) continue;
    for (const auto& [setting, field] : fields) {
      if (*setting == *name) *field = ExtractContent(line);
    }
  }
}

}  // namespace wu
