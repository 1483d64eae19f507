// Fonts of the windows' definitions: the designed family where this desktop has it, the
// desktop's own sans-serif otherwise, always at the designed point size.
#pragma once

#include <QFont>
#include <QString>

namespace wu {

QFont DesignFont(const QString& family, int point_size);

}  // namespace wu
