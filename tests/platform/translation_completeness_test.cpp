#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One message of a Qt Linguist file.
struct Message {
    QString context;
    bool numerus = false;
    QStringList forms; // one translation, or one per plural form
    QString type;      // empty when finished
};

QMap<QString, Message> readMessages(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QMap<QString, Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            source.clear();
            message = {context, xml.attributes().value(QLatin1String("numerus")) == u"yes", {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            if (!message.numerus) {
                message.forms = {xml.readElementText()};
            } else {
                while (xml.readNextStartElement())
                    message.forms.append(xml.readElementText());
            }
            messages.insert(source, message);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

QMap<QString, Message> table(const char *language)
{
    return readMessages(QStringLiteral(ARCHVANE_SOURCE_DIR "/translations/archvane_%1.ts")
                            .arg(QLatin1String(language)));
}

// Every key that localized() and viewText() are called with, as lupdate finds it in src/;
// a key looked up with a count is a plural one.
QMap<QString, Message> keysUsedInTheCode(const archvane::test::TempDir &dir)
{
    const QString extracted = dir.file(QStringLiteral("extracted.ts"));
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(ARCHVANE_LUPDATE),
                  {QStringLiteral("-tr-function-alias"),
                   QStringLiteral("tr+=localized,tr+=viewText"), QStringLiteral("-extensions"),
                   QStringLiteral("cpp,h"), QStringLiteral(ARCHVANE_SOURCE_DIR "/src"),
                   QStringLiteral("-ts"), extracted});
    EXPECT_TRUE(lupdate.waitForFinished(120'000));
    EXPECT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();
    return readMessages(extracted);
}

// Both languages have two plural forms: one, and everything else (0 included).
constexpr int kPluralForms = 2;

bool finished(const Message &message, bool numerus)
{
    if (!message.type.isEmpty() || message.numerus != numerus)
        return false;
    if (message.forms.size() != (numerus ? kPluralForms : 1))
        return false;
    return std::none_of(message.forms.cbegin(), message.forms.cend(),
                        [](const QString &form) { return form.isEmpty(); });
}

TEST(TranslationCompletenessTest, EveryKeyInTheCodeHasAFinishedEnglishTranslation)
{
    archvane::test::TempDir dir;
    const QMap<QString, Message> keys = keysUsedInTheCode(dir);
    // The extraction itself works: keys of both lookups are found, plural ones as such.
    ASSERT_TRUE(keys.contains(QStringLiteral("Nativ"))) << "localized() keys";
    ASSERT_TRUE(keys.contains(QStringLiteral("Jetzt neu starten"))) << "viewText() keys";
    ASSERT_TRUE(keys.value(QStringLiteral("%n Byte")).numerus) << "plural keys";

    const QMap<QString, Message> english = table("en");
    const QMap<QString, Message> german = table("de");
    QStringList missing;
    QStringList missingGermanForms;
    for (auto key = keys.cbegin(); key != keys.cend(); ++key) {
        if (!finished(english.value(key.key()), key->numerus))
            missing << key.key();
        // German texts are their keys, but a count needs its own form for one.
        if (key->numerus && !finished(german.value(key.key()), true))
            missingGermanForms << key.key();
    }
    EXPECT_TRUE(missing.isEmpty()) << "keys without a finished English translation (plural "
                                      "ones with both forms) in translations/archvane_en.ts:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_TRUE(missingGermanForms.isEmpty())
        << "plural keys without both German forms in translations/archvane_de.ts:\n  "
        << missingGermanForms.join(QStringLiteral("\n  ")).toStdString();
    // The German table holds plural forms only, and only of keys the code still uses.
    for (auto entry = german.cbegin(); entry != german.cend(); ++entry)
        EXPECT_TRUE(entry->numerus && keys.value(entry.key()).numerus) << entry.key().toStdString();
}

TEST(TranslationCompletenessTest, TheTablesKeepOneContextAndEveryPlaceholder)
{
    for (const char *language : {"en", "de"}) {
        const QMap<QString, Message> messages = table(language);
        ASSERT_FALSE(messages.isEmpty()) << language;
        for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
            // The lookups ask for this one context only; a key elsewhere would never be found.
            EXPECT_EQ(it->context, QStringLiteral("Archvane")) << it.key().toStdString();
            for (const QString &form : it->forms) {
                for (const char *placeholder : {"%1", "%2", "%n"}) {
                    EXPECT_EQ(it.key().contains(QLatin1String(placeholder)),
                              form.contains(QLatin1String(placeholder)))
                        << placeholder << " in " << language << ": " << it.key().toStdString()
                        << " -> " << form.toStdString();
                }
            }
        }
    }
}

} // namespace
