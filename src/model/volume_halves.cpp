/*
 * Picks a German source text for the halves read, has the caller's function translate it and only
 * then puts in the volume names.
 */
#include "model/volume_halves.h"

#include <QtGlobal>

namespace archvane {
namespace {

const char *noteOf(VolumeHalves halves)
{
    // QT_TR_NOOP only marks a text for translation, so the untranslated literal is returned;
    // nullptr means there is nothing to say.
    switch (halves) {
    case VolumeHalves::whole:
        break;
    case VolumeHalves::both:
        return QT_TR_NOOP("Liest das System-Volume %1 und das Daten-Volume %2 zusammen.");
    case VolumeHalves::systemOnly:
        return QT_TR_NOOP("Nur das System-Volume %1: sein Daten-Volume („%1 - Data“) ist nicht "
                          "daneben eingehängt, Programme und Benutzer fehlen.");
    case VolumeHalves::dataOnly:
        return QT_TR_NOOP("Nur das Daten-Volume %1: sein System-Volume ist nicht daneben "
                          "eingehängt, die Angaben zum System fehlen.");
    }
    return nullptr;
}

} // namespace

QString volumeHalvesText(VolumeHalves halves, const QString &volume,
                         const std::optional<QString> &dataVolume,
                         QString (*translate)(const char *))
{
    const char *note = noteOf(halves);
    if (!note)
        return {};
    const QString text = translate(note);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the volume's own name
    // stays as it is.
    return halves == VolumeHalves::both && dataVolume ? text.arg(volume, *dataVolume)
                                                      : text.arg(volume);
}

} // namespace archvane
