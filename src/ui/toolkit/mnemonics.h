#pragma once

class QMenuBar;

namespace archvane {

// Gives each menu of the bar and each entry of a menu an access key of its own: the first
// letter of its text that no earlier title or entry of the same menu uses. The texts are
// taken as they are (set them anew, then call this again, after a change of language).
void assignMnemonics(QMenuBar *bar);

} // namespace archvane
