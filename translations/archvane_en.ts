<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Archvane</name>
    <message>
        <source>%1 kann nicht geschrieben werden</source>
        <translation>cannot write %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Byte</source>
        <translation>
            <numerusform>%n byte</numerusform>
            <numerusform>%n bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>--%1 %2: kein solcher Ordner</source>
        <translation>--%1 %2: no such folder</translation>
    </message>
    <message>
        <source>Laufzeitumgebung</source>
        <translation>Runtime</translation>
    </message>
    <message>
        <source>Ohne Laufzeitumgebungen, Treiber und Spiele.</source>
        <translation>Without runtimes, drivers and games.</translation>
    </message>
    <message>
        <source>Laufzeitumgebungen</source>
        <translation>Runtimes</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>--all-users und --home schließen einander aus</source>
        <translation>--all-users and --home exclude each other</translation>
    </message>
    <message>
        <source>Die Benutzerordner aller Benutzer unter /Users des Volumes statt eines (nicht Shared, keine versteckten).</source>
        <translation>Every user's home folder under /Users of the volume instead of one (not Shared, no hidden ones).</translation>
    </message>
    <message>
        <source>als root: durchsucht die Benutzerordner aller Benutzer (--home DIR für einen)</source>
        <translation>as root: searching every user's home folder (--home DIR for one)</translation>
    </message>
    <message>
        <source>--root %1: kein Mac-Volume (weder System/Library/CoreServices/SystemVersion.plist noch Applications, Library oder Users)</source>
        <translation>--root %1: no Mac volume (neither System/Library/CoreServices/SystemVersion.plist nor Applications, Library or Users)</translation>
    </message>
    <message>
        <source>Liest das System-Volume %1 und das Daten-Volume %2 zusammen.</source>
        <translation>Reading the System volume %1 and the Data volume %2 together.</translation>
    </message>
    <message>
        <source>Mach-O-Datei, deren Code nie ausgeführt wird (Objektdatei oder Debug-Symbole)</source>
        <translation>Mach-O file whose code is never run (object file or debug symbols)</translation>
    </message>
    <message>
        <source>Nur das System-Volume %1: sein Daten-Volume („%1 - Data“) ist nicht daneben eingehängt, Programme und Benutzer fehlen.</source>
        <translation>Only the System volume %1: its Data volume (“%1 - Data”) is not mounted beside it, so apps and users are missing.</translation>
    </message>
    <message>
        <source>Nur das Daten-Volume %1: sein System-Volume ist nicht daneben eingehängt, die Angaben zum System fehlen.</source>
        <translation>Only the Data volume %1: its System volume is not mounted beside it, so the facts of the system are missing.</translation>
    </message>
    <message>
        <source>--home %1: nicht im Volume von --root %2</source>
        <translation>--home %1: not inside the --root volume %2</translation>
    </message>
    <message>
        <source>--%1: keine http(s)-URL: %2</source>
        <translation>--%1: not an http(s) URL: %2</translation>
    </message>
    <message>
        <source>--format sqlite schreibt eine Datenbank und braucht --output DATEI</source>
        <translation>--format sqlite writes a database and needs --output FILE</translation>
    </message>
    <message>
        <source>--format sqlite schreibt eine Datenbank, nicht in ein Terminal: --output DATEI oder eine Pipe</source>
        <translation>--format sqlite writes a database, not onto a terminal: --output FILE or a pipe</translation>
    </message>
    <message>
        <source>--path %1: kein solcher Ordner</source>
        <translation>--path %1: no such folder</translation>
    </message>
    <message>
        <source>--path %1: mit --root ist der Ordner ein absoluter Pfad auf dem Volume</source>
        <translation>--path %1: with --root the folder is an absolute path on the volume</translation>
    </message>
    <message>
        <source>%1-Rechner (%2)</source>
        <translation>%1 computer (%2)</translation>
    </message>
    <message>
        <source>--jobs %1: eine Zahl von 1 bis 64</source>
        <translation>--jobs %1: a number from 1 to 64</translation>
    </message>
    <message>
        <source>--language braucht einen Wert: de oder en</source>
        <translation>--language needs a value: de or en</translation>
    </message>
    <message>
        <source>--language %1: keine bekannte Sprache (de oder en)</source>
        <translation>--language %1: not a known language (de or en)</translation>
    </message>
    <message>
        <source>AGB / Nutzungsbedingungen</source>
        <translation>Terms and conditions</translation>
    </message>
    <message>
        <source>Aktuell (%1)</source>
        <translation>Up to date (%1)</translation>
    </message>
    <message>
        <source>Alle</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Alle Apps entdecken</source>
        <translation>Discover all apps</translation>
    </message>
    <message>
        <source>Allgemein</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Analysiere Dateien …</source>
        <translation>Analysing files…</translation>
    </message>
    <message>
        <source>Analysiere Dienste &amp; Tools …</source>
        <translation>Analysing services &amp; tools…</translation>
    </message>
    <message>
        <source>Analysiere Programme …</source>
        <translation>Analysing apps…</translation>
    </message>
    <message>
        <source>Appcast nicht lesbar</source>
        <translation>Appcast not readable</translation>
    </message>
    <message>
        <source>Apple lässt Rosetta 2 – die Übersetzung, mit der Intel-Apps auf Apple Silicon laufen – auslaufen: bis einschließlich macOS 27 ist es verfügbar, ab macOS 28 nur noch für einzelne alte Spiele. Archvane prüft deinen Mac und zeigt dir, welche Programme und Komponenten Rosetta 2 benötigen – damit du rechtzeitig auf native Versionen umsteigen kannst.</source>
        <translation>Apple is phasing out Rosetta 2 – the translation that lets Intel apps run on Apple Silicon: it is available up to and including macOS 27, and from macOS 28 on only for some older games. Archvane checks your Mac and shows you which programs and components need Rosetta 2 – so you can switch to native versions in good time.</translation>
    </message>
    <message>
        <source>Architekturen</source>
        <translation>Architectures</translation>
    </message>
    <message>
        <source>Archvane ist ein kostenloser Service von Quillmere Software.</source>
        <translation>Archvane is a free service from Quillmere Software.</translation>
    </message>
    <message>
        <source>Art</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Auch die Programme des Systems.</source>
        <translation>Include the system's applications.</translation>
    </message>
    <message>
        <source>Audio-Plugins</source>
        <translation>Audio plug-ins</translation>
    </message>
    <message>
        <source>Aufruf: %1 [Optionen]</source>
        <translation>Usage: %1 [options]</translation>
    </message>
    <message>
        <source>Aufruf: archvane-cli &lt;Befehl&gt; [Optionen]

Befehle:
  inspect [Optionen] PATH...
                    Dateien und Bundle-Ordner untersuchen: je eine Zeile,
                    darunter Hersteller, Team, Update-Quelle, reine
                    Intel-Hilfsprogramme und die Einschätzung
  scan [Optionen]   den Mac (oder mit --root ein Volume) durchsuchen und jedes
                    Objekt auflisten
  summarize [Optionen] PATH...
                    die JSON-Berichte oder Inventare vieler Macs zusammenfassen

Berichtsoptionen jedes Befehls:
  --format %1
                                die Tabelle oder die Exportformate der App; scan
                                schreibt auch summary (eine Zeile mit Zahlen)
                                und sqlite (ein Inventar, braucht --output)
  --output FILE                 den Bericht in FILE schreiben (eine Datei, auch
                                hinter einem Link, wird atomar ersetzt; in ein
                                FIFO, ein Gerät oder /dev/stdout wird
                                hineingeschrieben)
  --fail-on needs-attention     mit 3 enden, wenn ein Objekt Rosetta braucht
                                und keine native Version installiert ist oder
                                reine Intel-Teile enthält; scan mit 4, wenn er
                                einen Ordner nicht lesen konnte (unvollständig)
  --language de|en              die Sprache der Ausgabe (sonst nach LANGUAGE,
                                LC_ALL, LC_MESSAGES und LANG)

scan --check-updates fragt danach den Store und die Appcasts nach neueren
Versionen; Endpunkt-Optionen jedes Befehls:
</source>
        <translation>usage: archvane-cli &lt;command&gt; [options]

commands:
  inspect [options] PATH...
                    analyse files and bundle folders: one line for each, then
                    its vendor, team, update source, Intel-only helpers and the
                    advice
  scan [options]    scan the Mac (or a volume with --root) and list every object
  summarize [options] PATH...
                    roll up the JSON reports or inventories of many Macs

report options of every command:
  --format %1
                                the table, or the app's export formats; scan
                                also writes summary (one line of counts) and
                                sqlite (an inventory database, needs --output)
  --output FILE                 write the report to FILE (a file, also behind a
                                link, is replaced atomically; a FIFO, a device
                                or /dev/stdout is written into)
  --fail-on needs-attention     exit with 3 when an item needs Rosetta and no
                                native version is installed, or carries
                                Intel-only parts; scan with 4 when it could
                                not read a folder (incomplete)
  --language de|en              the language of the output (else by LANGUAGE,
                                LC_ALL, LC_MESSAGES and LANG)

scan --check-updates then asks the store and the appcasts for newer versions;
endpoint options of every command:
</translation>
    </message>
    <message>
        <source>Benötigt Rosetta</source>
        <translation>Needs Rosetta</translation>
    </message>
    <message>
        <source>Benötigt Rosetta 2</source>
        <translation>Needs Rosetta 2</translation>
    </message>
    <message>
        <source>Bereit</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Bereit – läuft dauerhaft nativ</source>
        <translation>Ready – runs natively for good</translation>
    </message>
    <message>
        <source>Bundles auf N Threads untersuchen, mit --path die Ordner (Standard: einer je Kern, höchstens %1); der Bericht ist derselbe.</source>
        <translation>Inspect bundles on N threads, with --path the folders (default: one per core, at most %1); the report is the same.</translation>
    </message>
    <message>
        <source>Danach den Store und die Appcasts der Sparkle-Apps nach neueren Versionen fragen.</source>
        <translation>Then ask the store and the appcasts of Sparkle apps for newer versions.</translation>
    </message>
    <message>
        <source>Darstellung</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Das Volume in DIR durchsuchen, als wäre es „/“.</source>
        <translation>Scan the volume in DIR as if it were "/".</translation>
    </message>
    <message>
        <source>Datei oder Ordner nicht vorhanden</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>Datenschutz</source>
        <translation>Privacy policy</translation>
    </message>
    <message>
        <source>Dein Begleiter für den Übergang zu macOS 27</source>
        <translation>Your companion for the move to macOS 27</translation>
    </message>
    <message>
        <source>Den Bericht in FILE statt in die Standardausgabe schreiben (- ist die Standardausgabe).</source>
        <translation>Write the report to FILE instead of stdout (- is stdout).</translation>
    </message>
    <message>
        <source>Der Benutzerordner (Standard: der eigene; mit --root keiner).</source>
        <translation>The user's home folder (default: your own; none with --root).</translation>
    </message>
    <message>
        <source>Der Bericht konnte nicht erzeugt werden</source>
        <translation>the report could not be serialised</translation>
    </message>
    <message>
        <source>Der Kopf der Antwort ist größer als %1 Bytes.</source>
        <translation>The response header is larger than %1 bytes.</translation>
    </message>
    <message>
        <source>Der Ordner „%1“ konnte nicht angelegt werden.</source>
        <translation>The folder “%1” could not be created.</translation>
    </message>
    <message>
        <source>Der Scan hat an den gewählten Orten keine Programme gefunden.</source>
        <translation>The scan found no programs in the chosen locations.</translation>
    </message>
    <message>
        <source>Die Antwort ist in einer Kodierung, die nicht angenommen wird.</source>
        <translation>The answer is in an encoding that was not asked for.</translation>
    </message>
    <message>
        <source>Die Antwort ist größer als %1 Bytes.</source>
        <translation>The response is larger than %1 bytes.</translation>
    </message>
    <message>
        <source>Die App konnte nicht neu gestartet werden. Beende sie und öffne sie wieder, um die Umstellung abzuschließen.</source>
        <translation>The app could not be restarted. Quit it and open it again to finish the switch.</translation>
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
        <source>Die Architektur konnte nicht eindeutig bestimmt werden (z. B. Skript-Wrapper oder Datei nicht lesbar). Bitte manuell prüfen.</source>
        <translation>The architecture could not be determined with certainty (for example a script wrapper or an unreadable file). Please check manually.</translation>
    </message>
    <message>
        <source>Die Haupt-App läuft nativ und startet weiterhin. Einzelne eingebettete Intel-Komponenten (z. B. Plugins oder Hilfsprozesse) benötigen jedoch Rosetta 2. Apple stellt Rosetta 2 bis einschließlich macOS 27 bereit; ab macOS 28 nur noch für einzelne alte Spiele – danach fehlen diese Komponenten. Prüfe beim Hersteller, ob es native Versionen gibt.</source>
        <translation>The main app runs natively and will keep launching. Some embedded Intel components (for example plug-ins or helper processes), however, need Rosetta 2. Apple provides Rosetta 2 up to and including macOS 27; from macOS 28 on only for some older games – after that these components will be missing. Ask the developer whether native versions exist.</translation>
    </message>
    <message>
        <source>Die Sprache der Ausgabe, de oder en (sonst nach LANGUAGE, LC_ALL, LC_MESSAGES und LANG).</source>
        <translation>The language of the output, de or en (else by LANGUAGE, LC_ALL, LC_MESSAGES and LANG).</translation>
    </message>
    <message>
        <source>Die Standardausgabe kann nicht geschrieben werden</source>
        <translation>cannot write the standard output</translation>
    </message>
    <message>
        <source>Die Version zeigen.</source>
        <translation>Show the version.</translation>
    </message>
    <message>
        <source>Die Daten sind kein gültiges JSON: %1</source>
        <translation>The given data was not valid JSON: %1</translation>
    </message>
    <message>
        <source>Die Größe des Fensters, z. B. 1180x720.</source>
        <translation>The window's size, e.g. 1180x720.</translation>
    </message>
    <message>
        <source>Ein Bild des Fensters sichern.</source>
        <translation>Save a picture of the window.</translation>
    </message>
    <message>
        <source>Diese App läuft nur über Rosetta 2 – die Übersetzung, mit der Intel-Programme auf Apple Silicon laufen. Laut Apple ist Rosetta 2 bis einschließlich macOS 27 verfügbar; ab macOS 28 nur noch für einzelne ältere, nicht mehr gepflegte Spiele. Such rechtzeitig nach einer nativen Apple-Silicon-Version oder plane einen Ersatz.</source>
        <translation>This app only runs through Rosetta 2 – the translation that lets Intel programs run on Apple Silicon. According to Apple, Rosetta 2 is available up to and including macOS 27; from macOS 28 on only for some older games that are no longer maintained. Look for a native Apple Silicon version in good time or plan a replacement.</translation>
    </message>
    <message>
        <source>Diese Hilfe zeigen.</source>
        <translation>Show this help.</translation>
    </message>
    <message>
        <source>Diese Formel stammt aus dem Intel-Homebrew unter /usr/local und läuft nur über Rosetta 2 (laut Apple bis einschließlich macOS 27 verfügbar, ab macOS 28 nur noch für einzelne ältere Spiele). Installiere das native Homebrew unter /opt/homebrew und die Formel dort neu; danach kann das Intel-Homebrew unter /usr/local entfernt werden.</source>
        <translation>This formula comes from the Intel Homebrew under /usr/local and only runs through Rosetta 2 (according to Apple available up to and including macOS 27, from macOS 28 on only for some older games). Install the native Homebrew under /opt/homebrew and the formula there again; then the Intel Homebrew under /usr/local can be removed.</translation>
    </message>
    <message>
        <source>Dringlichkeit</source>
        <translation>Urgency</translation>
    </message>
    <message>
        <source>DIR statt der festen Orte durchsuchen und den nativen Code darin nach Paketen auflisten (mehrmals möglich; mit --root ist DIR ein absoluter Pfad auf dem Volume).</source>
        <translation>Walk DIR instead of the fixed locations and list the native code in it by package (may be given more than once; with --root, DIR is an absolute path on the volume).</translation>
    </message>
    <message>
        <source>Dunkel</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Durchsuche Ordner …</source>
        <translation>Searching folders…</translation>
    </message>
    <message>
        <source>Durchdachte Apps für Mac, iPhone und iPad – klein, schnell und werbefrei.</source>
        <translation>Thoughtful apps for Mac, iPhone and iPad – small, fast and free of ads.</translation>
    </message>
    <message>
        <source>Durchsucht die Orte eines Macs (oder eines eingehängten Mac-Volumes) und listet, was Rosetta braucht.</source>
        <translation>Scans the locations of a Mac (or of a mounted Mac volume) and lists what needs Rosetta.</translation>
    </message>
    <message>
        <source>Eine Datei oder ein Bundle-Ordner.</source>
        <translation>A file or a bundle folder.</translation>
    </message>
    <message>
        <source>Eine Kernel-Erweiterung nur für Intel – sie lädt auf Apple Silicon gar nicht, denn Rosetta übersetzt keinen Kernel-Code. Daran ändert macOS 27 nichts. Frag beim Hersteller nach einer Version für Apple Silicon oder nach einer Systemerweiterung, die sie ersetzt.</source>
        <translation>An Intel-only kernel extension – it does not load on Apple Silicon at all, as Rosetta translates no kernel code. macOS 27 changes nothing about that. Ask the maker for a version for Apple Silicon or for a system extension that replaces it.</translation>
    </message>
    <message>
        <source>Eine native (Apple-Silicon-)Version derselben Software ist bereits installiert – also kein Verlust. Diese Intel-Variante benötigt Rosetta 2 (laut Apple bis einschließlich macOS 27 verfügbar, ab macOS 28 nur noch für alte Spiele) und kann nach einer Prüfung entfernt werden.</source>
        <translation>A native (Apple Silicon) version of the same software is already installed – so nothing is lost. This Intel variant needs Rosetta 2 (according to Apple available up to and including macOS 27, from macOS 28 on only for older games) and can be removed after a check.</translation>
    </message>
    <message>
        <source>Eingebettete Helfer</source>
        <translation>Embedded helpers</translation>
    </message>
    <message>
        <source>Einschätzung</source>
        <translation>Assessment</translation>
    </message>
    <message>
        <source>Enthält keinen Code, den dieser Mac ausführen kann (weder für Apple Silicon noch für 64-Bit-Intel) – läuft auf Apple Silicon nicht, auch nicht mit Rosetta. Daran ändert macOS 27 nichts; auf diesem Mac ist es nicht nutzbar.</source>
        <translation>Holds no code this Mac can run (neither for Apple Silicon nor for 64-bit Intel) – it does not run on Apple Silicon, not even with Rosetta. macOS 27 changes nothing about that; it cannot be used on this Mac.</translation>
    </message>
    <message>
        <source>Entwickler-Website</source>
        <translation>Developer website</translation>
    </message>
    <message>
        <source>Erscheinungsmodus</source>
        <translation>Appearance mode</translation>
    </message>
    <message>
        <source>Erweiterungen</source>
        <translation>Extensions</translation>
    </message>
    <message>
        <source>Exit-Codes:</source>
        <translation>Exit codes:</translation>
    </message>
    <message>
        <source>Export fehlgeschlagen</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>Fasst die JSON-Berichte oder Inventare vieler Macs zusammen: welche Software auf wie vielen Rechnern Handlungsbedarf hat.</source>
        <translation>Rolls up the JSON reports or inventories of many Macs: which software needs attention on how many machines.</translation>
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
        <source>Form des Berichts: %1 (Standard %2).</source>
        <translation>Report format: %1 (default %2).</translation>
    </message>
    <message>
        <source>Für die vollständige Umstellung die App neu starten.</source>
        <translation>Restart the app to complete the switch.</translation>
    </message>
    <message>
        <source>Handlungsbedarf</source>
        <translation>Action needed</translation>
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
        <source>Hilfe &amp; Support</source>
        <translation>Help &amp; support</translation>
    </message>
    <message>
        <source>Hintergrunddienste</source>
        <translation>Background services</translation>
    </message>
    <message>
        <source>Impressum</source>
        <translation>Legal notice</translation>
    </message>
    <message>
        <source>Installierte Version unbekannt</source>
        <translation>Installed version unknown</translation>
    </message>
    <message>
        <source>Intel-Komponente</source>
        <translation>Intel component</translation>
    </message>
    <message>
        <source>Intel-Version – native Version ist bereits installiert</source>
        <translation>Intel version – a native version is already installed</translation>
    </message>
    <message>
        <source>Mach-O-Datei nicht lesbar: %1</source>
        <translation>Mach-O file cannot be read: %1</translation>
    </message>
    <message>
        <source>Keinen Fortschritt und keine Hinweise auf nicht lesbare Ordner zeigen; Fehler und der Bericht bleiben.</source>
        <translation>Show no progress and no notes on unreadable folders; errors and the report stay.</translation>
    </message>
    <message>
        <source>Meinten Sie „%1“?</source>
        <translation>Did you mean “%1”?</translation>
    </message>
    <message>
        <source>Meinten Sie „--%1“?</source>
        <translation>Did you mean “--%1”?</translation>
    </message>
    <message>
        <source>Mindestens eine Datei oder ein Bundle angeben</source>
        <translation>name at least one file or bundle</translation>
    </message>
    <message>
        <source>Mit 3 enden, wenn ein Objekt Handlungsbedarf hat („%1“: es braucht Rosetta und keine native Version ist installiert, oder es enthält reine Intel-Teile).</source>
        <translation>Exit with 3 when an item needs attention ("%1": it needs Rosetta and no native version is installed, or it carries Intel-only parts).</translation>
    </message>
    <message>
        <source>Mit 3 enden, wenn ein Objekt Handlungsbedarf hat („%1“: es braucht Rosetta und keine native Version ist installiert, oder es enthält reine Intel-Teile), mit 4, wenn ein Ordner nicht lesbar war (unvollständig).</source>
        <translation>Exit with 3 when an item needs attention ("%1": it needs Rosetta and no native version is installed, or it carries Intel-only parts), with 4 when a folder could not be read (incomplete).</translation>
    </message>
    <message>
        <source>Mit 3 enden, wenn eine Software auf einem Rechner Handlungsbedarf hat („%1“).</source>
        <translation>Exit with 3 when a piece of software needs attention on a machine ("%1").</translation>
    </message>
    <message>
        <source>Objekt %1 ist kein JSON-Objekt</source>
        <translation>item %1 is no object</translation>
    </message>
    <message>
        <source>Objekt %1: %2</source>
        <translation>item %1: %2</translation>
    </message>
    <message>
        <source>Objekt %1: „%2“ fehlt oder hat die falsche Art</source>
        <translation>item %1: "%2" is missing or of the wrong type</translation>
    </message>
    <message>
        <source>Ohne Audio-Plugins.</source>
        <translation>Leave out audio plug-ins.</translation>
    </message>
    <message>
        <source>Ohne Kommandozeilen-Tools.</source>
        <translation>Leave out command-line tools.</translation>
    </message>
    <message>
        <source>Ohne Launch-Agents und -Daemons.</source>
        <translation>Leave out launch agents and daemons.</translation>
    </message>
    <message>
        <source>Ohne Programme.</source>
        <translation>Leave out applications.</translation>
    </message>
    <message>
        <source>Ohne Systemeinstellungsfelder, Plugins und Systemerweiterungen.</source>
        <translation>Leave out preference panes, plug-ins and system extensions.</translation>
    </message>
    <message>
        <source>Schemaversion %1 statt %2</source>
        <translation>schema version %1 instead of %2</translation>
    </message>
    <message>
        <source>Untersucht Dateien und Bundle-Ordner: je eine Zeile, darunter Hersteller, Team, Update-Quelle, reine Intel-Komponenten und die Einschätzung.</source>
        <translation>Analyses files and bundle folders: one line for each, then its vendor, team, update source, Intel-only components and the advice.</translation>
    </message>
    <message>
        <source>Update-Quelle</source>
        <translation>Update source</translation>
    </message>
    <message>
        <source>Wurzel der Website des Herstellers (Standard %1).</source>
        <translation>Root of the maker's web site (default %1).</translation>
    </message>
    <message>
        <source>Wurzel des Store-Suchdienstes (Standard %1).</source>
        <translation>Root of the store lookup service (default %1).</translation>
    </message>
    <message>
        <source>der Bericht ist geschrieben</source>
        <translation>the report is written</translation>
    </message>
    <message>
        <source>der Bericht konnte nicht geschrieben werden</source>
        <translation>the report could not be written</translation>
    </message>
    <message>
        <source>die Tabelle scan hat keine Zeile</source>
        <translation>the scan table holds no row</translation>
    </message>
    <message>
        <source>die Tabelle scan hat mehr als eine Zeile</source>
        <translation>the scan table holds more than one row</translation>
    </message>
    <message>
        <source>ein Wert der falschen Art in Tabelle %1, Zeile %2</source>
        <translation>a value of the wrong type in table %1, row %2</translation>
    </message>
    <message>
        <source>eine Datei wurde übersprungen oder der Bericht konnte nicht geschrieben werden</source>
        <translation>a file was skipped or the report could not be written</translation>
    </message>
    <message>
        <source>eine Intel-Komponente des unbekannten Objekts %1</source>
        <translation>a helper of the unknown item %1</translation>
    </message>
    <message>
        <source>falscher Aufruf</source>
        <translation>usage error</translation>
    </message>
    <message>
        <source>falscher Aufruf, oder ein Pfad ließ sich nicht untersuchen (er fehlt, ist nicht lesbar oder weder Mach-O-Datei noch Bundle)</source>
        <translation>usage error, or a path could not be inspected (it is missing, unreadable, or neither a Mach-O file nor a bundle)</translation>
    </message>
    <message>
        <source>ja</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>Jetzt neu starten</source>
        <translation>Restart now</translation>
    </message>
    <message>
        <source>Nicht untersucht</source>
        <translation>Not inspected</translation>
    </message>
    <message>
        <source>Kein Mach-O</source>
        <translation>Not Mach-O</translation>
    </message>
    <message>
        <source>%1 Offset %2 Größe %3 reicht über das Dateiende hinaus</source>
        <translation>%1 offset %2 size %3 extends past end of file</translation>
    </message>
    <message>
        <source>mach_header reicht über das Dateiende hinaus</source>
        <translation>mach_header extends past end of file</translation>
    </message>
    <message>
        <source>fat_header nfat_arch reicht über das Dateiende hinaus</source>
        <translation>fat_header nfat_arch extends past end of file</translation>
    </message>
    <message>
        <source>fat_header nfat_arch %1 ist die Version einer Java-Klassendatei, keine Zahl von Slices (Universal-Tabellen führen weniger als %2)</source>
        <translation>fat_header nfat_arch %1 is a Java class file version, not a slice count (universal tables list fewer than %2)</translation>
    </message>
    <message>
        <source>fat_header nfat_arch %1 liegt nicht zwischen 1 und %2</source>
        <translation>fat_header nfat_arch %1 is not between 1 and %2</translation>
    </message>
    <message>
        <source>Tabelle fat_arch nicht lesbar</source>
        <translation>fat_arch table cannot be read</translation>
    </message>
    <message>
        <source>%1 reicht über das Dateiende hinaus</source>
        <translation>%1 extends past end of file</translation>
    </message>
    <message>
        <source>Magic nicht lesbar</source>
        <translation>magic cannot be read</translation>
    </message>
    <message>
        <source>Magic reicht über das Dateiende hinaus</source>
        <translation>magic extends past end of file</translation>
    </message>
    <message>
        <source>Magic %1 ist ein Universal-Magic in falscher Byte-Reihenfolge (Universal-Header sind Big-Endian)</source>
        <translation>magic %1 is a universal magic in the wrong byte order (universal headers are big-endian)</translation>
    </message>
    <message>
        <source>Magic %1 ist kein Mach-O- oder Universal-Magic</source>
        <translation>magic %1 is no Mach-O or universal magic</translation>
    </message>
    <message>
        <source>%1 hat die Größe 0</source>
        <translation>%1 size is 0</translation>
    </message>
    <message>
        <source>mach_header reicht über das Slice-Ende hinaus</source>
        <translation>mach_header extends past end of slice</translation>
    </message>
    <message>
        <source>mach_header-Magic %1 ist kein Mach-O-Magic</source>
        <translation>mach_header magic %1 is no Mach-O magic</translation>
    </message>
    <message>
        <source>mach_header sizeofcmds %1 ist größer als 16 MiB</source>
        <translation>mach_header sizeofcmds %1 is more than 16 MiB</translation>
    </message>
    <message>
        <source>mach_header sizeofcmds %1 reicht über das Slice-Ende hinaus</source>
        <translation>mach_header sizeofcmds %1 extends past end of slice</translation>
    </message>
    <message>
        <source>Ladebefehl %1 reicht über sizeofcmds hinaus</source>
        <translation>load command %1 extends past sizeofcmds</translation>
    </message>
    <message>
        <source>Ladebefehle nicht lesbar</source>
        <translation>load commands cannot be read</translation>
    </message>
    <message>
        <source>Ladebefehl %1 cmdsize %2 ist kleiner als %3</source>
        <translation>load command %1 cmdsize %2 is less than %3</translation>
    </message>
    <message>
        <source>Ladebefehl %1 cmdsize %2 reicht über sizeofcmds hinaus</source>
        <translation>load command %1 cmdsize %2 extends past sizeofcmds</translation>
    </message>
    <message>
        <source>Ladebefehl %1 LC_CODE_SIGNATURE cmdsize %2 ist kleiner als %3</source>
        <translation>load command %1 LC_CODE_SIGNATURE cmdsize %2 is less than %3</translation>
    </message>
    <message>
        <source>Ladebefehl %1 LC_CODE_SIGNATURE dataoff %2 datasize %3 reicht über das Slice-Ende hinaus</source>
        <translation>load command %1 LC_CODE_SIGNATURE dataoff %2 datasize %3 extends past end of slice</translation>
    </message>
    <message>
        <source>kein Bundle-Ordner</source>
        <translation>no bundle folder</translation>
    </message>
    <message>
        <source>kein Hauptprogramm gefunden</source>
        <translation>no main executable found</translation>
    </message>
    <message>
        <source>Hauptprogramm %1 ist keine lesbare Datei</source>
        <translation>main executable %1 is no readable file</translation>
    </message>
    <message>
        <source>Kein Rosetta-Thema</source>
        <translation>No Rosetta issue</translation>
    </message>
    <message>
        <source>Keine Datei angegeben</source>
        <translation>No file given</translation>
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
        <source>Konnte nicht eindeutig geprüft werden</source>
        <translation>Could not be checked with certainty</translation>
    </message>
    <message>
        <source>Letzter Scan wird geladen …</source>
        <translation>Loading the last scan…</translation>
    </message>
    <message>
        <source>Los geht's</source>
        <translation>Let's go</translation>
    </message>
    <message>
        <source>Läuft schon heute nicht</source>
        <translation>Does not run even today</translation>
    </message>
    <message>
        <source>Läuft schon heute nicht auf diesem Mac</source>
        <translation>Does not run on this Mac even today</translation>
    </message>
    <message>
        <source>Läuft vollständig nativ auf Apple Silicon – auch auf macOS 27 und neueren Versionen unproblematisch. Kein Rosetta erforderlich.</source>
        <translation>Runs fully natively on Apple Silicon – no problem on macOS 27 and later versions either. No Rosetta required.</translation>
    </message>
    <message>
        <source>Läuft weiter – Intel-Teile benötigen Rosetta 2</source>
        <translation>Keeps running – Intel parts need Rosetta 2</translation>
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
        <source>Native verfügbar</source>
        <translation>Native available</translation>
    </message>
    <message>
        <source>Native Version</source>
        <translation>Native version</translation>
    </message>
    <message>
        <source>jede Datei ist gelesen, der Bericht geschrieben</source>
        <translation>every file is read, the report written</translation>
    </message>
    <message>
        <source>kein Archvane-Bericht</source>
        <translation>not an Archvane report</translation>
    </message>
    <message>
        <source>kein Bundle-Ordner; einen Ordner durchsucht „archvane-cli scan --path“</source>
        <translation>no bundle folder; a folder is searched by “archvane-cli scan --path”</translation>
    </message>
    <message>
        <source>kein Speicher mehr</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>keine Mach-O-Datei</source>
        <translation>not a Mach-O file</translation>
    </message>
    <message>
        <source>lässt sich nicht als gewöhnliche Datei öffnen</source>
        <translation>cannot be opened as a regular file</translation>
    </message>
    <message numerus="yes">
        <source>mehr als %n Intel-Komponenten</source>
        <translation>
            <numerusform>more than %n helper</numerusform>
            <numerusform>more than %n helpers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>mehr als %n Objekte</source>
        <translation>
            <numerusform>more than %n item</numerusform>
            <numerusform>more than %n items</numerusform>
        </translation>
    </message>
    <message>
        <source>mit --fail-on: ein Objekt hat Handlungsbedarf</source>
        <translation>with --fail-on: an object needs attention</translation>
    </message>
    <message>
        <source>mit --fail-on: ein Ordner war nicht lesbar, der Bericht ist unvollständig</source>
        <translation>with --fail-on: a folder could not be read, the report is incomplete</translation>
    </message>
    <message>
        <source>mit --fail-on: eine Software hat Handlungsbedarf</source>
        <translation>with --fail-on: a piece of software needs attention</translation>
    </message>
    <message>
        <source>nein</source>
        <translation>no</translation>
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
        <source>Nichts gefunden</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <source>Nur als 32-Bit-Intel oder PowerPC vorhanden – läuft auf Apple Silicon ohnehin nicht, auch nicht mit Rosetta. Daran ändert macOS 27 nichts; die App ist auf diesem Mac nicht nutzbar.</source>
        <translation>Only available as 32-bit Intel or PowerPC – does not run on Apple Silicon at all, not even with Rosetta. macOS 27 changes nothing about that; the app cannot be used on this Mac.</translation>
    </message>
    <message>
        <source>Pakete</source>
        <translation>Packages</translation>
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
        <translation>Checking…</translation>
    </message>
    <message>
        <source>Rechner</source>
        <translation>Machines</translation>
    </message>
    <message>
        <source>Rechner: %1</source>
        <translation>Machines: %1</translation>
    </message>
    <message>
        <source>Rechtliches</source>
        <translation>Legal</translation>
    </message>
    <message>
        <source>Sagt dir, ob dein Mac für macOS 27 bereit ist – und was vorher zu tun ist.</source>
        <translation>Tells you whether your Mac is ready for macOS 27 – and what to do first.</translation>
    </message>
    <message>
        <source>Der Scan hat mehr als %1 Objekte, mehr als der Cache fasst.</source>
        <translation>The scan has more than %1 items, more than the cache holds.</translation>
    </message>
    <message>
        <source>Der Scan nennt mehr als %1 Pfade in seinen Listen, mehr als der Cache fasst.</source>
        <translation>The scan names more than %1 paths in its lists, more than the cache holds.</translation>
    </message>
    <message>
        <source>Der Scan braucht mehr als %1 MiB, mehr als der Cache fasst.</source>
        <translation>The scan needs more than %1 MiB, more than the cache holds.</translation>
    </message>
    <message>
        <source>Scan nicht gespeichert</source>
        <translation>Scan not saved</translation>
    </message>
    <message>
        <source>Beim nächsten Start fehlt dieser Scan: %1</source>
        <translation>This scan will be missing at the next start: %1</translation>
    </message>
    <message>
        <source>Scan-Cache konnte nicht gespeichert werden: %1</source>
        <translation>The scan cache could not be saved: %1</translation>
    </message>
    <message>
        <source>Scannt Programme, Plugins, Hintergrunddienste und Tools auf deinem Mac.</source>
        <translation>Scans the apps, plug-ins, background services and tools on your Mac.</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Software mit Handlungsbedarf: %1</source>
        <translation>Software needing attention: %1</translation>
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
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Starte Scan …</source>
        <translation>Starting scan…</translation>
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
        <source>Teilweise betroffen</source>
        <translation>Partially affected</translation>
    </message>
    <message>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Unklar</source>
        <translation>Unclear</translation>
    </message>
    <message>
        <source>Unsere Apps</source>
        <translation>Our apps</translation>
    </message>
    <message>
        <source>Update verfügbar → %1</source>
        <translation>Update available → %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Versionen</source>
        <translation>Versions</translation>
    </message>
    <message>
        <source>Weitere Apps entdecken</source>
        <translation>Discover more apps</translation>
    </message>
    <message>
        <source>Weitere Apps von Quillmere Software</source>
        <translation>More apps from Quillmere Software</translation>
    </message>
    <message>
        <source>Widerrufsbelehrung</source>
        <translation>Right of withdrawal</translation>
    </message>
    <message>
        <source>Widersprüchliche Content-Length-Angaben in der Antwort.</source>
        <translation>Conflicting Content-Length fields in the response.</translation>
    </message>
    <message>
        <source>Willkommen bei Archvane</source>
        <translation>Welcome to Archvane</translation>
    </message>
    <message>
        <source>Wir freuen uns, wenn du dir unsere weiteren Apps anschaust.</source>
        <translation>We would be glad if you took a look at our other apps.</translation>
    </message>
    <message>
        <source>Zeigt klar, welche Programme und Komponenten Rosetta 2 benötigen.</source>
        <translation>Shows clearly which programs and components need Rosetta 2.</translation>
    </message>
    <message>
        <source>Zeitüberschreitung bei der Anforderung.</source>
        <translation>The request timed out.</translation>
    </message>
    <message>
        <source>nicht lesbar</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>nicht gelesen, %1</source>
        <translation>not read, %1</translation>
    </message>
    <message>
        <source>nicht lesbar, was der Ordner enthält, fehlt im Bericht</source>
        <translation>could not be read, what it holds is not in the report</translation>
    </message>
    <message>
        <source>unbekannte Bedingung „%1“ für --fail-on (bekannt: %2)</source>
        <translation>unknown condition "%1" for --fail-on (known: %2)</translation>
    </message>
    <message>
        <source>unbekannte Form „%1“ (bekannt: %2)</source>
        <translation>unknown format "%1" (known: %2)</translation>
    </message>
    <message>
        <source>unbekannter Befehl „%1“</source>
        <translation>unknown command "%1"</translation>
    </message>
    <message>
        <source>unerwartetes Argument „%1“</source>
        <translation>unexpected argument "%1"</translation>
    </message>
    <message>
        <source>© %1 Quillmere Software. Alle Rechte vorbehalten.</source>
        <translation>© %1 Quillmere Software. All rights reserved.</translation>
    </message>
    <message>
        <source>Über</source>
        <translation>About</translation>
    </message>
    <message numerus="yes">
        <source>%n Apps/Komponenten benötigen Rosetta 2.</source>
        <translation>
            <numerusform>%n app/component needs Rosetta 2.</numerusform>
            <numerusform>%n apps/components need Rosetta 2.</numerusform>
        </translation>
    </message>
    <message>
        <source>Alle Arten</source>
        <translation>All kinds</translation>
    </message>
    <message>
        <source>Alle Hersteller</source>
        <translation>All vendors</translation>
    </message>
    <message>
        <source>Als CSV exportieren …</source>
        <translation>Export as CSV…</translation>
    </message>
    <message>
        <source>Als JSON exportieren …</source>
        <translation>Export as JSON…</translation>
    </message>
    <message>
        <source>Als Markdown-Bericht …</source>
        <translation>Export as Markdown report…</translation>
    </message>
    <message>
        <source>Anzeigen</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Appcast</source>
        <translation>Appcast</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Apple Silicon</source>
        <translation>Apple Silicon</translation>
    </message>
    <message>
        <source>Architektur</source>
        <translation>Architecture</translation>
    </message>
    <message>
        <source>Automatisch (am einfachsten)</source>
        <translation>Automatically (easiest)</translation>
    </message>
    <message>
        <source>Bereit – keine App ist auf Rosetta angewiesen.</source>
        <translation>Ready – no app depends on Rosetta.</translation>
    </message>
    <message>
        <source>Bundle-ID</source>
        <translation>Bundle ID</translation>
    </message>
    <message>
        <source>Dateien ohne Apple-Silicon-Code (%1)</source>
        <translation>Files without Apple Silicon code (%1)</translation>
    </message>
    <message>
        <source>Die Haupt-App läuft nativ auf Apple Silicon. Diese eingebetteten Komponenten sind jedoch nur als Intel (x86_64) vorhanden und benötigen Rosetta 2. Apple stellt Rosetta 2 bis einschließlich macOS 27 bereit; ab macOS 28 nur noch für einzelne alte Spiele – danach funktionieren diese Teile (Plugins, Hintergrunddienste, Hilfsprozesse) nicht mehr.</source>
        <translation>The main app runs natively on Apple Silicon. These embedded components, however, exist only for Intel (x86_64) and need Rosetta 2. Apple provides Rosetta 2 up to and including macOS 27; from macOS 28 only for a few old games – after that these parts (plug-ins, background services, helper processes) stop working.</translation>
    </message>
    <message>
        <source>Diese Apps anzeigen</source>
        <translation>Show these apps</translation>
    </message>
    <message>
        <source>Diese Dateien enthalten nur Code für Intel (x86_64) oder ältere Prozessoren. Intel-Code läuft über Rosetta 2, das Apple bis einschließlich macOS 27 bereitstellt; 32-Bit- und PowerPC-Code läuft schon heute nicht.</source>
        <translation>These files hold code for Intel (x86_64) or older processors only. Intel code runs through Rosetta 2, which Apple provides up to and including macOS 27; 32-bit and PowerPC code does not run even today.</translation>
    </message>
    <message>
        <source>Eingebettete Intel-Komponenten (%1)</source>
        <translation>Embedded Intel components (%1)</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Einstellungen öffnen – Sprache, Erscheinungsbild &amp; Rechtliches (%1)</source>
        <translation>Open settings – language, appearance &amp; legal (%1)</translation>
    </message>
    <message>
        <source>Ergebnis exportieren – als CSV, JSON, Markdown-Bericht oder NDJSON</source>
        <translation>Export the result – as CSV, JSON, a Markdown report or NDJSON</translation>
    </message>
    <message>
        <source>Erneut scannen</source>
        <translation>Scan again</translation>
    </message>
    <message>
        <source>Exportieren</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Für einen vollständigen Scan &quot;Archvane&quot; unter Datenschutz → Festplattenvollzugriff aktivieren.</source>
        <translation>For a complete scan, enable &quot;Archvane&quot; under Privacy → Full Disk Access.</translation>
    </message>
    <message>
        <source>Geändert</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Hinweis: Apple stellt Rosetta 2 bis einschließlich macOS 27 bereit; ab macOS 28 nur noch für einzelne ältere, nicht mehr gepflegte Spiele.</source>
        <translation>Note: Apple provides Rosetta 2 up to and including macOS 27; from macOS 28 only for a few older games that are no longer maintained.</translation>
    </message>
    <message>
        <source>Im App Store suchen</source>
        <translation>Search the App Store</translation>
    </message>
    <message>
        <source>Im Finder zeigen</source>
        <translation>Show in Finder</translation>
    </message>
    <message>
        <source>Intel-Mac</source>
        <translation>Intel Mac</translation>
    </message>
    <message>
        <source>Jetzt scannen</source>
        <translation>Scan now</translation>
    </message>
    <message>
        <source>Kategorie / Nutzung</source>
        <translation>Category / use</translation>
    </message>
    <message>
        <source>Kein Objekt ausgewählt</source>
        <translation>Nothing selected</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Kopiert</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>Mac erneut scannen – findet Apps &amp; Komponenten, die Rosetta 2 benötigen (%1)</source>
        <translation>Scan the Mac again – finds apps &amp; components that need Rosetta 2 (%1)</translation>
    </message>
    <message>
        <source>Manuell im Terminal</source>
        <translation>Manually in Terminal</translation>
    </message>
    <message>
        <source>Nach Art</source>
        <translation>By kind</translation>
    </message>
    <message>
        <source>Nach nativer Version suchen</source>
        <translation>Search for a native version</translation>
    </message>
    <message>
        <source>Nach neueren App-Versionen suchen (Mac App Store &amp; Sparkle)</source>
        <translation>Look for newer app versions (Mac App Store &amp; Sparkle)</translation>
    </message>
    <message>
        <source>Name, Hersteller, Pfad …</source>
        <translation>Name, vendor, path…</translation>
    </message>
    <message>
        <source>Native App mit eingebetteten Intel-Komponenten – einige Funktionen benötigen Rosetta</source>
        <translation>Native app with embedded Intel components – some features need Rosetta</translation>
    </message>
    <message>
        <source>Noch kein Scan</source>
        <translation>No scan yet</translation>
    </message>
    <message>
        <source>Ordner scannen …</source>
        <translation>Scan folders…</translation>
    </message>
    <message>
        <source>Ordner scannen</source>
        <translation>Scan folders</translation>
    </message>
    <message>
        <source>Prüfen</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Quelle</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Rosetta 2 installieren</source>
        <translation>Install Rosetta 2</translation>
    </message>
    <message>
        <source>Rosetta 2 installieren?</source>
        <translation>Install Rosetta 2?</translation>
    </message>
    <message>
        <source>Rosetta 2 installiert</source>
        <translation>Rosetta 2 installed</translation>
    </message>
    <message>
        <source>Rosetta 2 lässt sich nicht als Datei herunterladen – macOS installiert es bei Bedarf selbst. Es gibt zwei Wege:</source>
        <translation>Rosetta 2 cannot be downloaded as a file – macOS installs it itself when needed. There are two ways:</translation>
    </message>
    <message>
        <source>Rosetta 2 nicht installiert</source>
        <translation>Rosetta 2 not installed</translation>
    </message>
    <message>
        <source>Scannen</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>Starte eine beliebige Intel-App. macOS fragt dann, ob Rosetta installiert werden soll – bestätige und gib dein Passwort ein.</source>
        <translation>Open any Intel app. macOS then asks whether Rosetta should be installed – confirm and enter your password.</translation>
    </message>
    <message>
        <source>Starte einen Scan, um zu sehen, welche Programme Rosetta benötigen.</source>
        <translation>Start a scan to see which programs need Rosetta.</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Systemeinstellungen öffnen</source>
        <translation>Open System Settings</translation>
    </message>
    <message>
        <source>Nicht lesbar</source>
        <translation>Cannot be read</translation>
    </message>
    <message>
        <source>Team-ID</source>
        <translation>Team ID</translation>
    </message>
    <message>
        <source>Terminal öffnen</source>
        <translation>Open Terminal</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Update prüfen</source>
        <translation>Check for update</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Updates prüfen</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Volume „%1“</source>
        <translation>Volume “%1”</translation>
    </message>
    <message>
        <source>Vollständiger Festplattenzugriff empfohlen</source>
        <translation>Full Disk Access recommended</translation>
    </message>
    <message>
        <source>Wähle links ein Programm, um Details zu sehen.</source>
        <translation>Select a program on the left to see its details.</translation>
    </message>
    <message>
        <source>Zuletzt aktualisiert: </source>
        <translation>Last updated: </translation>
    </message>
    <message>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Öffne die Terminal-App, gib diesen Befehl ein und drücke Enter. Tippe danach den Buchstaben A, um die Lizenz zu akzeptieren:</source>
        <translation>Open the Terminal app, type this command and press Return. Then type the letter A to accept the licence:</translation>
    </message>
    <message>
        <source>Übrig gebliebene Versionen</source>
        <translation>Left-over versions</translation>
    </message>
    <message>
        <source>übersprungen</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>„%1 --help“ zeigt die Optionen.</source>
        <translation>run "%1 --help" for the options</translation>
    </message>
    <message>
        <source>„%1“ konnte nicht gesichert werden.</source>
        <translation>“%1” could not be saved.</translation>
    </message>
    <message>
        <source>„%1“ ist ein symbolischer Link und wird nicht ersetzt.</source>
        <translation>“%1” is a symbolic link and is not replaced.</translation>
    </message>
    <message>
        <source>Ordner nicht auf dem Volume</source>
        <translation>Folder not on the volume</translation>
    </message>
    <message>
        <source>„%1“ liegt nicht auf dem gescannten Volume. Wähle einen Ordner in „%2“.</source>
        <translation>“%1” is not on the scanned volume. Choose a folder in “%2”.</translation>
    </message>
    <message>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>In %1 ist kein nativer Code. Die Liste bleibt, wie sie war.</source>
        <translation>There is no native code in %1. The list stays as it was.</translation>
    </message>
    <message>
        <source>%1 weicht vom Schema ab</source>
        <translation>%1 differs from the schema</translation>
    </message>
    <message>
        <source>%1 gehört nicht zum Schema</source>
        <translation>%1 is not part of the schema</translation>
    </message>
    <message>
        <source>%1 fehlt</source>
        <translation>%1 is missing</translation>
    </message>
    <message>
        <source>Ein JSON-Bericht oder ein Inventar je Mac, ein Ordner, unter dem sie liegen, oder - für eine Liste solcher Pfade auf der Standardeingabe, einer je Zeile.</source>
        <translation>A JSON report or an inventory per Mac, a folder they lie below, or - for a list of such paths on standard input, one a line.</translation>
    </message>
    <message>
        <source>Datei</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Archvane beenden</source>
        <translation>Quit Archvane</translation>
    </message>
    <message>
        <source>Den Rechner im Bericht NAME nennen statt wie er sich selbst nennt.</source>
        <translation>Name the machine NAME in the report instead of what it calls itself.</translation>
    </message>
    <message>
        <source>--machine-name: der Name ist leer</source>
        <translation>--machine-name: the name is empty</translation>
    </message>
    <message numerus="yes">
        <source>Unvollständig: %n Ordner nicht lesbar, ihr Inhalt fehlt</source>
        <translation>
            <numerusform>Incomplete: %n folder could not be read, its contents are missing</numerusform>
            <numerusform>Incomplete: %n folders could not be read, their contents are missing</numerusform>
        </translation>
    </message>
    <message>
        <source>derselbe Rechner wie %1 (%2), einmal gezählt</source>
        <translation>the same machine as %1 (%2), counted once</translation>
    </message>
    <message>
        <source>Schemaversion %1, bekannt bis %2</source>
        <translation>schema version %1, known up to %2</translation>
    </message>
    <message numerus="yes">
        <source>mehr als %n nicht lesbare Ordner</source>
        <translation>
            <numerusform>more than %n unread folder</numerusform>
            <numerusform>more than %n unread folders</numerusform>
        </translation>
    </message>
    <message>
        <source>die Tabelle scan widerspricht den nicht lesbaren Ordnern</source>
        <translation>the table scan contradicts the unread folders</translation>
    </message>
    <message>
        <source>Als NDJSON exportieren …</source>
        <translation>Export as NDJSON…</translation>
    </message>
    <message>
        <source>„archvane-cli help BEFEHL“ zeigt die Optionen und Exit-Codes eines Befehls, „archvane-cli --version“ die Version.</source>
        <translation>“archvane-cli help COMMAND” shows the options and exit codes of a command, “archvane-cli --version” the version.</translation>
    </message>
    <message>
        <source>Gescannter Rechner: %1</source>
        <translation>Machine scanned: %1</translation>
    </message>
    <message>
        <source>Suche</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Suche leeren</source>
        <translation>Clear search</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Die App läuft auf Apple Silicon nicht, auch nicht über Rosetta 2. Diese eingebetteten Komponenten kommen auf einem Mac mit Apple Silicon ebenso wenig zum Einsatz.</source>
        <translation>The app does not run on Apple Silicon, not even through Rosetta 2. These embedded components are of no use on a Mac with Apple Silicon either.</translation>
    </message>
    <message>
        <source>Die App selbst und diese eingebetteten Komponenten laufen nur über Rosetta 2. Apple stellt Rosetta 2 bis einschließlich macOS 27 bereit; ab macOS 28 nur noch für einzelne alte Spiele – danach starten App und Komponenten nicht mehr.</source>
        <translation>The app itself and these embedded components only run through Rosetta 2. Apple provides Rosetta 2 up to and including macOS 27; from macOS 28 only for a few old games – after that the app and its components no longer start.</translation>
    </message>
    <message>
        <source>Im Dateimanager zeigen</source>
        <translation>Show in file manager</translation>
    </message>
    <message>
        <source>Folgt automatisch der Hell-/Dunkel-Einstellung des Desktops.</source>
        <translation>Follows the desktop's light/dark setting automatically.</translation>
    </message>
    <message>
        <source>Programm</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>Eingebetteter Helfer</source>
        <translation>Embedded helper</translation>
    </message>
    <message>
        <source>Kommandozeilen-Tool</source>
        <translation>Command-line tool</translation>
    </message>
    <message>
        <source>Hintergrunddienst</source>
        <translation>Background service</translation>
    </message>
    <message>
        <source>Audio-Plugin</source>
        <translation>Audio plug-in</translation>
    </message>
    <message>
        <source>Erweiterung</source>
        <translation>Extension</translation>
    </message>
    <message>
        <source>Paket</source>
        <translation>Package</translation>
    </message>
    <message>
        <source>Programme des Systems</source>
        <translation>System applications</translation>
    </message>
    <message>
        <source>Launch-Agents und -Daemons</source>
        <translation>Launch agents and daemons</translation>
    </message>
    <message>
        <source>Systemeinstellungsfelder, Plugins und Systemerweiterungen</source>
        <translation>Preference panes, plug-ins and system extensions</translation>
    </message>
    <message>
        <source>Laufzeitumgebungen, Treiber und Spiele</source>
        <translation>Runtimes, drivers and games</translation>
    </message>
    <message>
        <source>Durchsuchte Orte</source>
        <translation>Scanned locations</translation>
    </message>
    <message>
        <source>Business / Büro</source>
        <translation>Business</translation>
    </message>
    <message>
        <source>Entwicklerwerkzeuge</source>
        <translation>Developer tools</translation>
    </message>
    <message>
        <source>Bildung</source>
        <translation>Education</translation>
    </message>
    <message>
        <source>Unterhaltung</source>
        <translation>Entertainment</translation>
    </message>
    <message>
        <source>Finanzen</source>
        <translation>Finance</translation>
    </message>
    <message>
        <source>Spiele</source>
        <translation>Games</translation>
    </message>
    <message>
        <source>Grafik &amp; Design</source>
        <translation>Graphics &amp; design</translation>
    </message>
    <message>
        <source>Gesundheit &amp; Fitness</source>
        <translation>Health &amp; fitness</translation>
    </message>
    <message>
        <source>Lifestyle</source>
        <translation>Lifestyle</translation>
    </message>
    <message>
        <source>Medizin</source>
        <translation>Medicine</translation>
    </message>
    <message>
        <source>Musik</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>Nachrichten</source>
        <translation>News</translation>
    </message>
    <message>
        <source>Fotografie</source>
        <translation>Photography</translation>
    </message>
    <message>
        <source>Produktivität</source>
        <translation>Productivity</translation>
    </message>
    <message>
        <source>Nachschlagewerke</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>Soziale Netzwerke</source>
        <translation>Social networking</translation>
    </message>
    <message>
        <source>Sport</source>
        <translation>Sports</translation>
    </message>
    <message>
        <source>Reisen</source>
        <translation>Travel</translation>
    </message>
    <message>
        <source>Dienstprogramme</source>
        <translation>Utilities</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Wetter</source>
        <translation>Weather</translation>
    </message>
    <message>
        <source>Diese App</source>
        <translation>This app</translation>
    </message>
    <message>
        <source>die App</source>
        <translation>the app</translation>
    </message>
    <message>
        <source>Dieser Helfer</source>
        <translation>This helper</translation>
    </message>
    <message>
        <source>der Helfer</source>
        <translation>the helper</translation>
    </message>
    <message>
        <source>Dieses Kommandozeilen-Tool</source>
        <translation>This command-line tool</translation>
    </message>
    <message>
        <source>das Kommandozeilen-Tool</source>
        <translation>the command-line tool</translation>
    </message>
    <message>
        <source>Dieser Hintergrunddienst</source>
        <translation>This background service</translation>
    </message>
    <message>
        <source>der Hintergrunddienst</source>
        <translation>the background service</translation>
    </message>
    <message>
        <source>Dieses Audio-Plugin</source>
        <translation>This audio plug-in</translation>
    </message>
    <message>
        <source>das Audio-Plugin</source>
        <translation>the audio plug-in</translation>
    </message>
    <message>
        <source>Diese Erweiterung</source>
        <translation>This extension</translation>
    </message>
    <message>
        <source>die Erweiterung</source>
        <translation>the extension</translation>
    </message>
    <message>
        <source>Diese Laufzeitumgebung</source>
        <translation>This runtime environment</translation>
    </message>
    <message>
        <source>die Laufzeitumgebung</source>
        <translation>the runtime environment</translation>
    </message>
    <message>
        <source>Dieses Paket</source>
        <translation>This package</translation>
    </message>
    <message>
        <source>das Paket</source>
        <translation>the package</translation>
    </message>
    <message>
        <source>Dieses Objekt</source>
        <translation>This item</translation>
    </message>
    <message>
        <source>das Objekt</source>
        <translation>the item</translation>
    </message>
    <message>
        <source>%1 läuft nativ. Einzelne Teile darin sind jedoch nur als Intel-Code vorhanden und benötigen Rosetta 2. Apple stellt Rosetta 2 bis einschließlich macOS 27 bereit; ab macOS 28 nur noch für einzelne alte Spiele – danach fehlen diese Teile. Prüfe beim Hersteller, ob es native Versionen gibt.</source>
        <translation>%1 runs natively. Some parts of it, however, exist only as Intel code and need Rosetta 2. Apple provides Rosetta 2 up to and including macOS 27; from macOS 28 on only for some older games – after that these parts will be missing. Ask the developer whether native versions exist.</translation>
    </message>
    <message>
        <source>%1 läuft nur über Rosetta 2 – die Übersetzung, mit der Intel-Programme auf Apple Silicon laufen. Laut Apple ist Rosetta 2 bis einschließlich macOS 27 verfügbar; ab macOS 28 nur noch für einzelne ältere, nicht mehr gepflegte Spiele. Such rechtzeitig nach einer nativen Apple-Silicon-Version oder plane einen Ersatz.</source>
        <translation>%1 only runs through Rosetta 2 – the translation that lets Intel programs run on Apple Silicon. According to Apple, Rosetta 2 is available up to and including macOS 27; from macOS 28 on only for some older games that are no longer maintained. Look for a native Apple Silicon version in good time or plan a replacement.</translation>
    </message>
    <message>
        <source>Nur als 32-Bit-Intel oder PowerPC vorhanden – läuft auf Apple Silicon ohnehin nicht, auch nicht mit Rosetta. Daran ändert macOS 27 nichts; %1 ist auf diesem Mac nicht nutzbar.</source>
        <translation>Only available as 32-bit Intel or PowerPC – does not run on Apple Silicon at all, not even with Rosetta. macOS 27 changes nothing about that; %1 cannot be used on this Mac.</translation>
    </message>
    <message>
        <source>%1 läuft nativ auf Apple Silicon. Diese eingebetteten Komponenten sind jedoch nur als Intel (x86_64) vorhanden und benötigen Rosetta 2. Apple stellt Rosetta 2 bis einschließlich macOS 27 bereit; ab macOS 28 nur noch für einzelne alte Spiele – danach funktionieren diese Teile nicht mehr.</source>
        <translation>%1 runs natively on Apple Silicon. These embedded components, however, exist only for Intel (x86_64) and need Rosetta 2. Apple provides Rosetta 2 up to and including macOS 27; from macOS 28 only for a few old games – after that these parts stop working.</translation>
    </message>
    <message>
        <source>%1 läuft auf Apple Silicon nicht, auch nicht über Rosetta 2. Diese eingebetteten Komponenten kommen auf einem Mac mit Apple Silicon ebenso wenig zum Einsatz.</source>
        <translation>%1 does not run on Apple Silicon, not even through Rosetta 2. These embedded components are of no use on a Mac with Apple Silicon either.</translation>
    </message>
    <message>
        <source>%1 und diese eingebetteten Komponenten laufen nur über Rosetta 2. Apple stellt Rosetta 2 bis einschließlich macOS 27 bereit; ab macOS 28 nur noch für einzelne alte Spiele – danach laufen sie nicht mehr.</source>
        <translation>%1 and these embedded components only run through Rosetta 2. Apple provides Rosetta 2 up to and including macOS 27; from macOS 28 only for a few old games – after that they no longer run.</translation>
    </message>
</context>
</TS>
