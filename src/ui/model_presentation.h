#pragma once

#include "model/status_filter.h"
#include "model/urgency.h"
#include "ui/toolkit/colours.h"

#include <QString>

namespace archvane {

// The model's colour names ("red", "secondary", …) as the views' named colours; an
// unknown name is the primary colour.
Tint tintNamed(const QString &colourName);

inline Tint urgencyTint(Urgency urgency) { return tintNamed(colourName(urgency)); }
inline QString urgencySymbol(Urgency urgency) { return symbolName(urgency); }
inline Tint statusFilterTint(StatusFilter filter) { return tintNamed(tintName(filter)); }

} // namespace archvane
