#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// One message of a Qt Linguist file.
struct Message {
    QString context;
    QString translation;
    QString type; // empty when finished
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
            message = {context, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages.insert(source, message);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// Every key that localized() and viewText() are called with, as lupdate finds it in src/.
QStringList keysUsedInTheCode(const archvane::test::TempDir &dir)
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
    return readMessages(extracted).keys();
}

TEST(TranslationCompletenessTest, EveryKeyInTheCodeHasAFinishedEnglishTranslation)
{
    archvane::test::TempDir dir;
    const QStringList keys = keysUsedInTheCode(dir);
    // The extraction itself works: keys of both lookups are found.
    ASSERT_TRUE(keys.contains(QStringLiteral("Nativ"))) << "localized() keys";
    ASSERT_TRUE(keys.contains(QStringLiteral("Jetzt neu starten"))) << "viewText() keys";

    const QMap<QString, Message> english =
        readMessages(QStringLiteral(ARCHVANE_SOURCE_DIR "/translations/archvane_en.ts"));
    QStringList missing;
    for (const QString &key : keys) {
        const auto found = english.constFind(key);
        if (found == english.cend() || !found->type.isEmpty() || found->translation.isEmpty())
            missing << key;
    }
    EXPECT_TRUE(missing.isEmpty()) << "keys without a finished English translation in "
                                      "translations/archvane_en.ts:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
}

TEST(TranslationCompletenessTest, TheTableKeepsOneContextAndEveryPlaceholder)
{
    const QMap<QString, Message> english =
        readMessages(QStringLiteral(ARCHVANE_SOURCE_DIR "/translations/archvane_en.ts"));
    ASSERT_FALSE(english.isEmpty());
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        // The lookups ask for this one context only; a key elsewhere would never be found.
        EXPECT_EQ(it->context, QStringLiteral("Archvane")) << it.key().toStdString();
        for (const char *placeholder : {"%1", "%2"}) {
            EXPECT_EQ(it.key().contains(QLatin1String(placeholder)),
                      it->translation.contains(QLatin1String(placeholder)))
                << placeholder << " in " << it.key().toStdString();
        }
    }
}

} // namespace
