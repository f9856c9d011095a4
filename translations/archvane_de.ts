<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="de">
<context>
    <name>Archvane</name>
    <message numerus="yes">
        <source>%n Apps/Komponenten benötigen Rosetta 2.</source>
        <translation>
            <numerusform>%n App/Komponente benötigt Rosetta 2.</numerusform>
            <numerusform>%n Apps/Komponenten benötigen Rosetta 2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Byte</source>
        <translation>
            <numerusform>%n Byte</numerusform>
            <numerusform>%n Byte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>mehr als %n Intel-Komponenten</source>
        <translation>
            <numerusform>mehr als %n Intel-Komponente</numerusform>
            <numerusform>mehr als %n Intel-Komponenten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>mehr als %n Objekte</source>
        <translation>
            <numerusform>mehr als %n Objekt</numerusform>
            <numerusform>mehr als %n Objekte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Unvollständig: %n Ordner nicht lesbar, ihr Inhalt fehlt</source>
        <translation>
            <numerusform>Unvollständig: %n Ordner nicht lesbar, sein Inhalt fehlt</numerusform>
            <numerusform>Unvollständig: %n Ordner nicht lesbar, ihr Inhalt fehlt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>mehr als %n nicht lesbare Ordner</source>
        <translation>
            <numerusform>mehr als %n nicht lesbarer Ordner</numerusform>
            <numerusform>mehr als %n nicht lesbare Ordner</numerusform>
        </translation>
    </message>
</context>
</TS>
