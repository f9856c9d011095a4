/*
 * Defines the command-line options that choose where a scan looks, and turns their parsed values
 * into one set of locations. The calls have an order: the options are added to a parser, the
 * parser runs, then the values are read, and only after that can the root be checked for being a
 * Mac volume. Usage errors come back as a localized message, and an empty result means success.
 */
#include "scan/location_options.h"

#include "platform/control_characters.h"
#include "platform/strings.h"
#include "scan/split_volume.h"

#include <QFileInfo>

namespace archvane {
namespace {

// The folder an option names, made absolute; nothing when it is no existing folder.
std::optional<QString> existingFolder(const QString &value)
{
    const QFileInfo info(value);
    if (value.isEmpty() || !info.isDir())
        return std::nullopt;
    return info.absoluteFilePath();
}

// Whether folder lies in volume (or is it), both taken with their links resolved.
bool isInside(const QString &folder, const QString &volume)
{
    // Links are resolved on both sides, so a home given through a link is judged by where it
    // really lies.
    const QString inner = QFileInfo(folder).canonicalFilePath();
    const QString outer = QFileInfo(volume).canonicalFilePath();
    // The root "/" needs its own case because adding a slash would make "//", which no path starts
    // with. The added slash keeps "/Volumes/Mac2" from counting as inside "/Volumes/Mac".
    return inner == outer || outer == QLatin1String("/") ||
           inner.startsWith(outer + QLatin1Char('/'));
}

} // namespace

LocationOptions::LocationOptions()
    : m_root(QStringLiteral("root"), localized("Das Volume in DIR durchsuchen, als wäre es „/“."),
             QStringLiteral("DIR")),
      m_home(QStringLiteral("home"),
             localized("Der Benutzerordner (Standard: der eigene; mit --root keiner)."),
             QStringLiteral("DIR")),
      m_allUsers(QStringLiteral("all-users"),
                 localized("Die Benutzerordner aller Benutzer unter /Users des Volumes statt "
                           "eines (nicht Shared, keine versteckten)."))
{
}

void LocationOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({m_root, m_home, m_allUsers});
}

std::optional<QString> LocationOptions::read(const QCommandLineParser &parser)
{
    // Both options take a folder and share the same check; comparing the pointer tells which
    // location to fill. The first bad folder ends the reading, with m_locations possibly filled in
    // part.
    for (const QCommandLineOption *option : {&m_root, &m_home}) {
        if (!parser.isSet(*option))
            continue;
        const QString value = parser.value(*option);
        const std::optional<QString> folder = existingFolder(value);
        if (!folder)
            return localized("--%1 %2: kein solcher Ordner").arg(option->names().first(), value);
        if (option == &m_root)
            m_locations.root = *folder;
        else
            m_locations.home = *folder;
    }
    if (parser.isSet(m_allUsers)) {
        if (parser.isSet(m_home))
            return localized("--all-users und --home schließen einander aus");
        m_locations.allUsers = true;
    }
    if (parser.isSet(m_root)) {
        // Kept as typed for the message of notAMacVolume, and its presence also marks that a root
        // was given at all.
        m_rootGiven = parser.value(m_root);
        // Must come before the check of the home folder below, which also accepts a home inside
        // dataRoot.
        m_locations = withOtherHalf(m_locations);
    }
    // Everything a scan reads is looked up inside the volume, so a home folder elsewhere
    // would be searched for nothing.
    if (parser.isSet(m_root) && parser.isSet(m_home) &&
        !isInside(*m_locations.home, m_locations.root) &&
        !(m_locations.dataRoot && isInside(*m_locations.home, *m_locations.dataRoot)))
        return localized("--home %1: nicht im Volume von --root %2")
            .arg(parser.value(m_home), parser.value(m_root));
    return std::nullopt;
}

std::optional<QString> LocationOptions::notAMacVolume() const
{
    // Without --root there is nothing to complain about, so the volume is not examined.
    if (!m_rootGiven || isMacVolume(m_locations))
        return std::nullopt;
    return localized("--root %1: kein Mac-Volume (weder "
                     "System/Library/CoreServices/SystemVersion.plist noch Applications, Library "
                     "oder Users)",
                     controlsEscaped(*m_rootGiven));
}

} // namespace archvane
