<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Archvane</name>
    <message>
        <source>%1 Byte</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>Aktuell (%1)</source>
        <translation>Up to date (%1)</translation>
    </message>
    <message>
        <source>Analysiere Dienste &amp; Tools …</source>
        <translation>Analysing services &amp; tools …</translation>
    </message>
    <message>
        <source>Analysiere Programme …</source>
        <translation>Analysing apps …</translation>
    </message>
    <message>
        <source>Architekturen</source>
        <translation>Architectures</translation>
    </message>
    <message>
        <source>Art</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Audio-Plugins</source>
        <translation>Audio plug-ins</translation>
    </message>
    <message>
        <source>Benötigt Rosetta</source>
        <translation>Needs Rosetta</translation>
    </message>
    <message>
        <source>Die App wird immer im dunklen Modus angezeigt.</source>
        <translation>The app is always shown in dark mode.</translation>
    </message>
    <message>
        <source>Die App wird immer im hellen Modus angezeigt.</source>
        <translation>The app is always shown in light mode.</translation>
    </message>
    <message>
        <source>Dunkel</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Eingebettete Helfer</source>
        <translation>Embedded helpers</translation>
    </message>
    <message>
        <source>Entwickler-Website</source>
        <translation>Developer website</translation>
    </message>
    <message>
        <source>Erweiterungen</source>
        <translation>Extensions</translation>
    </message>
    <message>
        <source>Fehler: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Folgt automatisch der Hell-/Dunkel-Einstellung von macOS.</source>
        <translation>Automatically follows the light/dark setting of macOS.</translation>
    </message>
    <message>
        <source>Hell</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Hersteller</source>
        <translation>Vendor</translation>
    </message>
    <message>
        <source>Hintergrunddienste</source>
        <translation>Background services</translation>
    </message>
    <message>
        <source>Keine Quelle</source>
        <translation>No source</translation>
    </message>
    <message>
        <source>Kommandozeilen-Tools</source>
        <translation>Command-line tools</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Nativ</source>
        <translation>Native</translation>
    </message>
    <message>
        <source>Nicht lauffähig</source>
        <translation>Cannot run</translation>
    </message>
    <message>
        <source>Nicht signiert</source>
        <translation>Not signed</translation>
    </message>
    <message>
        <source>Pfad</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Programme</source>
        <translation>Applications</translation>
    </message>
    <message>
        <source>Prüfe …</source>
        <translation>Checking …</translation>
    </message>
    <message>
        <source>Sonstiges</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Sparkle (Auto-Update)</source>
        <translation>Sparkle (auto-update)</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>System folgen</source>
        <translation>Follow system</translation>
    </message>
    <message>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Update verfügbar → %1</source>
        <translation>Update available → %1</translation>
    </message>
</context>
</TS>
