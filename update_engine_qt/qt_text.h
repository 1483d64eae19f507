// Conversions between the component's UTF-16 texts and Qt strings (both UTF-16, no loss).
#pragma once

#include <QString>

#include "update_engine/model/wu_types.h"

namespace wu {

inline QString ToQString(const Text& text) { return QString::fromStdU16String(text); }
inline Text FromQString(const QString& text) { return text.toStdU16String(); }

}  // namespace wu
