#pragma once

class QFrame;

namespace archvane {

// A thin separating line in the appearance's mid colour.
QFrame *makeDivider();

} // namespace archvane
