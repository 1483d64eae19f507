/*
 * Uses the designed family when it is installed, else the application font with a sans-serif hint;
 * the point size is set in both cases.
 */
#include "update_engine_qt/design_font.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace wu {

QFont DesignFont(const QString& family, int point_size) {
  QFont font = QFontDatabase::hasFamily(family) ? QFont(family) : QGuiApplication::font();
  if (!QFontDatabase::hasFamily(family)) font.setStyleHint(QFont::SansSerif);
  font.setPointSize(point_size);
  return font;
}

}  // namespace wu
