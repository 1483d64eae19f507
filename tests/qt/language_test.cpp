// The updater's texts and the choice of their language.
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <map>

#include "tests/support/scoped_temp_dir.h"
#include "updater/localized_texts.h"
#include "updater/system_language.h"

using namespace updater;

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // Entries sit at index 5 * group + language, with languages ordered English, Russian, Spanish,
  // French, German, as the other tests show. For example, index 0 is "Update software" with 15
  // code units, and index 5 is "Downloading update. Please wait..." with 34.
  void EveryEntryHasItsExactLength() {
    const int lengths[20] = {15, 20, 25, 22, 23, 34, 48, 52, 56, 47, 55, 49, 68, 64, 59, 57, 81, 81, 72, 72};
    for (int i = 0; i < 20; ++i) QCOMPARE(static_cast<int>(LocalizedTexts[i].size()), lengths[i]);
  }

  // Accepted characters are ASCII letters, Latin-1 letters U+00C0 to U+00FF without the
  // multiplication and division signs, the Cyrillic block, and space, period, comma, hyphen and
  // apostrophe. Anything else, such as a control character or a typographic ellipsis, fails and
  // prints the whole entry.
  void EntriesHoldOnlyLettersSpacesAndFewMarks() {
    for (std::u16string_view text : LocalizedTexts) {
      for (char16_t c : text) {
        const bool latin1_letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                                   (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
        const bool cyrillic = c >= 0x0400 && c <= 0x04FF;
        const bool mark = c == u' ' || c == u'.' || c == u',' || c == u'-' || c == u'\'';
        QVERIFY2(latin1_letter || cyrillic || mark,
                 qPrintable(QString::fromStdU16String(std::u16string(text))));
      }
    }
  }

  void EntriesReadAsWritten() {
    // A few entries byte for byte, including the details that are easy to get wrong: the
    // ellipsis spacing, the accents, and the plain "е" in "еще".
    QCOMPARE(LocalizedTexts[0], std::u16string_view(u"Update software"));
    QCOMPARE(LocalizedTexts[5], std::u16string_view(u"Downloading update. Please wait..."));
    // Index 7 is Spanish (5 + 2) and index 8 is French (5 + 3). Both have a space before the dots,
    // which the English entry does not.
    QCOMPARE(LocalizedTexts[7], std::u16string_view(u"Actualización está descargando. Por favor espera ..."));
    QCOMPARE(LocalizedTexts[8],
             std::u16string_view(u"Mise à jour se télécharge. S'il vous plaît, attendez ..."));
    // Index 16 is the Russian entry of the last group (15 + 1). The escapes fix every code point.
    QCOMPARE(
        LocalizedTexts[16],
        std::u16string_view(
            u"\u041f\u0440\u043e\u0432\u0435\u0440\u044c\u0442\u0435 \u043f\u043e\u0434\u043a\u043b\u044e"
            u"\u0447\u0435\u043d\u0438\u0435 \u043a \u0418\u043d\u0442\u0435\u0440\u043d\u0435\u0442\u0443, "
            u"\u0430 \u0437\u0430\u0442\u0435\u043c \u0437\u0430\u043f\u0443\u0441\u0442\u0438\u0442\u0435 "
            u"\u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0443 \u0443\u0441\u0442\u0430\u043d\u043e"
            u"\u0432\u043a\u0438 \u0435\u0449\u0435 \u0440\u0430\u0437."));
    // Index 19 is German (15 + 4).
    QCOMPARE(
        LocalizedTexts[19],
        std::u16string_view(u"Überprüfen Sie Ihre Internetverbindung, führen dann wieder Installateur."));
  }

  // Only the low byte counts: 0x09 gives 0, 0x19 gives 1, 0x0A gives 2, 0x0C gives 3 and 0x07
  // gives 4. Any other byte, such as 0x22 or 0x16, falls back to 0. The high byte is ignored, so
  // 0x0107, whose 10-bit primary language is 0x107, still gives 4.
  void LowByteOfTheLanguageIdentifierPicksTheLanguage_data() {
    QTest::addColumn<unsigned>("language_id");
    QTest::addColumn<int>("index");
    QTest::newRow("en-US") << 0x0409u << 0;
    QTest::newRow("en-GB") << 0x0809u << 0;
    QTest::newRow("de-DE") << 0x0407u << 4;
    QTest::newRow("de-CH") << 0x0807u << 4;
    QTest::newRow("de-AT") << 0x0C07u << 4;
    QTest::newRow("es-ES_tradnl") << 0x040Au << 2;
    QTest::newRow("es-MX") << 0x080Au << 2;
    QTest::newRow("es-ES") << 0x0C0Au << 2;
    QTest::newRow("fr-FR") << 0x040Cu << 3;
    QTest::newRow("fr-CA") << 0x0C0Cu << 3;
    QTest::newRow("ru-RU") << 0x0419u << 1;
    QTest::newRow("uk-UA") << 0x0422u << 0;
    QTest::newRow("pt-BR") << 0x0416u << 0;
    QTest::newRow("pt-PT") << 0x0816u << 0;
    QTest::newRow("any high byte, low byte 07") << 0xFF07u << 4;
    QTest::newRow("10-bit primary 0x107 counts by its low byte") << 0x0107u << 4;
  }
  void LowByteOfTheLanguageIdentifierPicksTheLanguage() {
    QFETCH(unsigned, language_id);
    QFETCH(int, index);
    QCOMPARE(LanguageIndexOf(language_id), index);
  }

  // The leading language code maps to its identifier with sublanguage 1, and case does not matter,
  // so de_AT gives 0x0407, not 0x0C07. Codes without texts still map, as ja maps to 0x0411. C,
  // POSIX, an empty name, an unknown code, and "d" (only a prefix of "de") all give 0x0409.
  void LocaleNamesBecomeWindowsLanguageIdentifiers_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<unsigned>("language_id");
    QTest::newRow("de_DE.UTF-8") << "de_DE.UTF-8" << 0x0407u;
    QTest::newRow("de_AT@euro") << "de_AT@euro" << 0x0407u;
    QTest::newRow("es") << "es" << 0x040Au;
    QTest::newRow("fr_CA.utf8") << "fr_CA.utf8" << 0x040Cu;
    QTest::newRow("ru_RU.KOI8-R") << "ru_RU.KOI8-R" << 0x0419u;
    QTest::newRow("en_GB.UTF-8") << "en_GB.UTF-8" << 0x0409u;
    QTest::newRow("upper-case code") << "DE_de" << 0x0407u;
    QTest::newRow("uk_UA") << "uk_UA.UTF-8" << 0x0422u;
    QTest::newRow("pt_BR") << "pt_BR" << 0x0416u;
    QTest::newRow("ja_JP") << "ja_JP.UTF-8" << 0x0411u;
    QTest::newRow("C") << "C" << 0x0409u;
    QTest::newRow("C.UTF-8") << "C.UTF-8" << 0x0409u;
    QTest::newRow("POSIX") << "POSIX" << 0x0409u;
    QTest::newRow("empty") << "" << 0x0409u;
    QTest::newRow("unknown") << "xx_YY" << 0x0409u;
    QTest::newRow("prefix of a known code") << "d" << 0x0409u;
  }
  void LocaleNamesBecomeWindowsLanguageIdentifiers() {
    QFETCH(QString, locale);
    QFETCH(unsigned, language_id);
    QCOMPARE(static_cast<unsigned>(LanguageIdOfLocale(locale.toStdString())), language_id);
  }

  // The order is LC_ALL, LC_MESSAGES, LANG from the environment, where an empty value counts as
  // unset. After that each file is tried in turn, LC_MESSAGES before LANG. Missing files and empty
  // assignments are skipped, and an empty string comes back when nothing is found. Environment
  // values here lack the ".UTF-8" that file values carry, which shows the source of each result.
  // In the third case, the environment's LANG beats the file's LC_MESSAGES.
  void FirstNonEmptyLocaleVariableWins() {
    wu::testing::ScopedTempDir dir;
    // The temporary stream is flushed and closed at the end of the statement, before the path is
    // returned.
    const auto write = [&](const char* name, const char* content) {
      std::ofstream(dir.path() / name) << content;
      return dir.path() / name;
    };
    const auto debian = write("locale", "# generated\nLANG=\"fr_FR.UTF-8\"\nLC_MESSAGES=es_ES.UTF-8\n");
    const auto arch = write("locale.conf", "LANG=ru_RU.UTF-8\n");
    const auto empty = write("empty", "LANG=\n");

    struct Case {
      std::map<std::string, std::string> environment;
      std::vector<std::filesystem::path> files;
      std::string expected;
    } cases[] = {
        {{{"LC_ALL", "de_DE"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "fr_FR"}}, {debian}, "de_DE"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "es_ES"}, {"LANG", "fr_FR"}}, {debian}, "es_ES"},
        {{{"LANG", "fr_FR"}}, {debian}, "fr_FR"},
        {{{"LANG", ""}}, {debian, arch}, "es_ES.UTF-8"},  // LC_MESSAGES before LANG in the file too
        {{}, {empty, dir.path() / "missing", arch}, "ru_RU.UTF-8"},
        {{}, {empty}, ""},
    };
    for (const Case& c : cases) {
      // A missing key reads as unset (nullopt), which is not the same as the empty LC_ALL of the
      // second case.
      const EnvironmentReader environment = [&](const char* name) -> std::optional<std::string> {
        const auto found = c.environment.find(name);
        if (found == c.environment.end()) return std::nullopt;
        return found->second;
      };
      QCOMPARE(MessagesLocaleName(environment, c.files), c.expected);
    }
  }

  // This reads the real process environment. LC_ALL and LC_MESSAGES are removed first, so LANG
  // alone decides.
  void DetectLanguageReadsTheProcessLocale() {
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    const std::pair<const char*, int> cases[] = {{"ru_RU.UTF-8", 1}, {"es_AR.UTF-8", 2}, {"fr_BE.UTF-8", 3},
                                                 {"de_CH.UTF-8", 4}, {"en_US.UTF-8", 0}, {"C", 0}};
    for (const auto& [lang, index] : cases) {
      qputenv("LANG", lang);
      // The reset stops an index left by the previous row from passing.
      LanguageIndex = -1;
      DetectLanguage();
      QCOMPARE(LanguageIndex, index);
      // LocalizedText(k) is LocalizedTexts[5 * k + LanguageIndex]: for Russian, k = 3 gives entry
      // 16.
      QCOMPARE(LocalizedText(0), LocalizedTexts[index]);
      QCOMPARE(LocalizedText(3), LocalizedTexts[15 + index]);
    }
  }
};

QTEST_APPLESS_MAIN(LanguageTest)
#include "language_test.moc"
