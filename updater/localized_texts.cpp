/*
 * Holds the updater's texts in five languages and picks one language for the whole run from the
 * system's user-interface language; LocalizedText then indexes the table by group and that
 * language.
 */
#include "updater/localized_texts.h"

#include "updater/system_language.h"

namespace updater {

int LanguageIndex = 0;

const std::array<std::u16string_view, 20> LocalizedTexts = {
    u"Update software",
    u"Обновление программы",
    u"Actualización de software",
    u"Mise à jour logicielle",
    u"Software-Aktualisierung",

    u"Downloading update. Please wait...",
    u"Обновление загружается. Пожалуйста, подождите...",
    u"Actualización está descargando. Por favor espera ...",
    u"Mise à jour se télécharge. S'il vous plaît, attendez ...",
    u"Update heruntergeladen wird. Warten Sie mal ...",

    u"Could not download an important update from the server.",
    u"Не удалось загрузить важное обновление с сервера.",
    u"No se pudo descargar una actualización importante desde el servidor.",
    u"Impossible de télécharger une mise à jour importante du serveur.",
    u"Ein wichtiges Update konnte nicht vom Server herunterladen.",

    u"Check your internet connection, then run installer again.",
    u"Проверьте подключение к Интернету, а затем запустите программу установки еще раз.",
    u"Compruebe su conexión a Internet, a continuación, ejecute el instalador de nuevo.",
    u"Vérifiez votre connexion Internet, puis exécutez à nouveau installateur.",
    u"Überprüfen Sie Ihre Internetverbindung, führen dann wieder Installateur.",
};

int LanguageIndexOf(unsigned LanguageId) {
  // Only the low byte is compared, so 0x0407 and 0x0C07 both give 4; the upper bits never change
  // the choice.
  switch (LanguageId & 0xFF) {
    case 0x07:
      return 4;  // German
    case 0x0A:
      return 2;  // Spanish
    case 0x0C:
      return 3;  // French
    case 0x19:
      return 1;  // Russian
    default:
      return 0;  // English and every language without texts of its own
  }
}

void DetectLanguage() {
  // Reset first so that, if reading the system language throws, the index stays at English.
  LanguageIndex = 0;
  LanguageIndex = LanguageIndexOf(GetSystemDefaultUILanguage());
}

// For Group 2 with LanguageIndex 3 this is entry 5 * 2 + 3 = 13, the French first error line; at()
// throws std::out_of_range for a group outside 0 to 3.
std::u16string_view LocalizedText(int Group) { return LocalizedTexts.at(5 * Group + LanguageIndex); }

}  // namespace updater
