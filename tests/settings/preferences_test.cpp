/*
 * Checks appearance and language preferences from the stored text to the language a start ends up
 * with. Stored names are kept as raw text and turned into a mode or language on reading, with
 * "system" for whatever is not recognised. The language choice is separate from the override list
 * derived from it, which decides the language at the next start. Fixture tests work on isolated
 * settings, while the table tests call pure choosing functions and the relaunch test runs the real
 * event loop.
 */
#include "settings/preferences.h"

#include "platform/strings.h"
#include "support/isolated_settings.h"
#include "support/test_application.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace archvane;

namespace {

// Gives each test its own settings and helpers that go through applicationSettings(), the same
// access the tests use to find the settings file.
class PreferencesTest : public ::testing::Test {
protected:
    PreferencesTest() { test::testApplication(); }
    // The startup language belongs to the process, not to the settings, and some tests switch it
    // to English. Setting it back keeps later tests on German texts.
    ~PreferencesTest() override { setStartupLanguage(QStringLiteral("de")); }

    static void store(const char *key, const QVariant &value)
    {
        applicationSettings()->setValue(QLatin1String(key), value);
    }
    static QVariant stored(const char *key)
    {
        return applicationSettings()->value(QLatin1String(key));
    }

    test::IsolatedSettings settings;
};

TEST_F(PreferencesTest, SerialisedNamesRoundTripAndUnknownNamesMeanSystem)
{
    // The lists are pinned first, because the loops below run over them and would silently skip a
    // value that is missing.
    EXPECT_EQ(allAppearanceModes(),
              (QList{AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark}));
    EXPECT_EQ(allAppLanguages(),
              (QList{AppLanguage::system, AppLanguage::german, AppLanguage::english}));
    for (AppearanceMode mode : allAppearanceModes())
        EXPECT_EQ(appearanceModeFromSerialized(serializedName(mode)), mode);
    for (AppLanguage language : allAppLanguages())
        EXPECT_EQ(appLanguageFromSerialized(serializedName(language)), language);
    // The round trip would also pass with renamed values. These literals pin the text that
    // settings already on disk contain.
    EXPECT_EQ(serializedName(AppearanceMode::dark), QStringLiteral("dark"));
    EXPECT_EQ(serializedName(AppLanguage::english), QStringLiteral("english"));

    // Names match exactly, including case and spaces. The language code "de" is no stored name
    // either; that would be "german".
    for (const char *unknown : {"", "Dark", "neon", " light"})
        EXPECT_EQ(appearanceModeFromSerialized(QString::fromLatin1(unknown)),
                  AppearanceMode::system)
            << unknown;
    for (const char *unknown : {"", "English", "de", "french"})
        EXPECT_EQ(appLanguageFromSerialized(QString::fromLatin1(unknown)), AppLanguage::system)
            << unknown;
}

TEST_F(PreferencesTest, AbsentAndUnknownStoredValuesReadAsSystem)
{
    EXPECT_EQ(storedAppearanceName(), QStringLiteral("system"));
    EXPECT_EQ(storedLanguageName(), QStringLiteral("system"));

    // An unknown name is visible through the name functions but reads as system through the typed
    // ones, so nothing is rewritten just by reading.
    store(kAppearanceModeKey, QStringLiteral("neon"));
    store(kAppLanguageKey, QStringLiteral("klingon"));
    EXPECT_EQ(storedAppearanceName(), QStringLiteral("neon")); // the raw text is kept
    EXPECT_EQ(storedAppearanceMode(), AppearanceMode::system);
    EXPECT_EQ(storedAppLanguage(), AppLanguage::system);

    storeAppearanceName(QStringLiteral("dark"));
    storeLanguageName(QStringLiteral("english"));
    EXPECT_EQ(stored(kAppearanceModeKey).toString(), QStringLiteral("dark"));
    EXPECT_EQ(storedAppearanceMode(), AppearanceMode::dark);
    EXPECT_EQ(storedAppLanguage(), AppLanguage::english);
}

// QSettings reads its whole file when it is made: a settings file that claimed 100 GiB (sparse,
// a few kilobytes on disk) aborted the app at every start. Over the limit it is not read:
// the preferences read as unset, and standard error says so once.
TEST_F(PreferencesTest, ASettingsFileOverTheLimitIsNotRead)
{
    store(kAppearanceModeKey, QStringLiteral("dark"));
    const QString file = applicationSettings()->fileName();
    // The test resizes and deletes this file, so it must first be sure that it lies in the
    // isolated folder.
    ASSERT_TRUE(file.startsWith(settings.path())) << file.toStdString();
    testing::internal::CaptureStderr();
    // One byte over the limit, 1,048,577, and 107,374,182,400 bytes. The cast comes before the
    // shift because 100 << 30 does not fit an int.
    for (const qint64 size : {kMaxSettingsFileSize + 1, qint64(100) << 30}) {
        QFile grown(file);
        // Opening for read and write keeps the content, and resize extends the file without
        // writing data. It is closed before the preferences look at its size.
        ASSERT_TRUE(grown.open(QIODevice::ReadWrite) && grown.resize(size));
        grown.close();
        EXPECT_EQ(storedAppearanceName(), QStringLiteral("system")) << size;
        store(kAppearanceModeKey, QStringLiteral("light")); // kept nowhere
        // An unchanged size shows that the store did not replace the oversized file with a small
        // one.
        EXPECT_EQ(QFileInfo(file).size(), size);
    }
    // Two sizes and several reads and writes have happened by now, yet the captured text holds the
    // message a single time.
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStderr()),
              file + QStringLiteral(": not read, larger than 1048576 bytes\n"));
    // Once the file is gone the same process stores and reads again, so the refusal is judged anew
    // and not remembered.
    ASSERT_TRUE(QFile::remove(file));
    store(kAppearanceModeKey, QStringLiteral("light"));
    EXPECT_EQ(storedAppearanceName(), QStringLiteral("light"));
}

TEST_F(PreferencesTest, ApplyLanguageWritesOrRemovesTheOverrideOnly)
{
    store(kAppLanguageKey, QStringLiteral("german"));

    applyLanguage(AppLanguage::english);
    EXPECT_EQ(languageOverride(), QStringList{QStringLiteral("en")});
    applyLanguage(AppLanguage::german);
    EXPECT_EQ(languageOverride(), QStringList{QStringLiteral("de")});
    applyLanguage(AppLanguage::system);
    // Following the system means that the key is absent; an empty list left behind would not pass.
    EXPECT_FALSE(applicationSettings()->contains(QLatin1String(kAppleLanguagesKey)));

    // Three languages were applied and the stored choice is still the first one: applying touches
    // the override alone.
    EXPECT_EQ(stored(kAppLanguageKey).toString(), QStringLiteral("german"));
}

TEST_F(PreferencesTest, StartWithoutStoredLanguageRemovesAnOldOverride)
{
    // An override from an earlier start, with no language choice stored beside it.
    store(kAppleLanguagesKey, QStringList{QStringLiteral("en")});

    applyLanguageAtStart();

    EXPECT_FALSE(applicationSettings()->contains(QLatin1String(kAppleLanguagesKey)));
    // This process still started under the old override, as the platform's would.
    EXPECT_EQ(startupLanguage(), QStringLiteral("en"));
    // Texts follow the startup language and not the settings, which no longer name English at this
    // point.
    EXPECT_EQ(localized("Nativ"), QStringLiteral("Native"));
}

TEST_F(PreferencesTest, StartWithEnglishWritesTheEnglishOverride)
{
    store(kAppLanguageKey, QStringLiteral("english"));

    applyLanguageAtStart();

    EXPECT_EQ(languageOverride(), QStringList{QStringLiteral("en")});
    EXPECT_EQ(startupLanguageFromSettings(), QStringLiteral("en"));
}

TEST(TableLanguageTest, FirstPreferredLanguageWithATableWins)
{
    // A region is ignored after either separator, "en-GB" as well as "de_AT". Entries without a
    // table are skipped in order, so fr-FR, en-US, de gives "en"; a list with no match, or an
    // empty one, gives "de".
    const struct {
        QStringList preferred;
        const char *expected;
    } cases[] = {
        {{QStringLiteral("en")}, "en"},
        {{QStringLiteral("en-GB"), QStringLiteral("de")}, "en"},
        {{QStringLiteral("de_AT")}, "de"},
        {{QStringLiteral("fr-FR"), QStringLiteral("en-US"), QStringLiteral("de")}, "en"},
        {{QStringLiteral("fr"), QStringLiteral("C")}, "de"},
        {{}, "de"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chooseTableLanguage(c.preferred), QLatin1String(c.expected))
            << c.preferred.join(QLatin1Char(',')).toStdString();
}

// The override decides when it names a language with a table; one that names none is passed
// over for the system's list, which the window follows too: one start speaks one language.
TEST(TableLanguageTest, AnOverrideWithoutATableFallsBackToTheSystemLanguages)
{
    const QStringList english{QStringLiteral("en-US")};
    const QStringList german{QStringLiteral("de-DE")};
    const QStringList klingon{QStringLiteral("klingon")};
    // Each entry of the override is tried before the system's list: klingon, en on a German system
    // gives "en". When neither list has a table the result is "de".
    const struct {
        QStringList override;
        QStringList system;
        const char *expected;
    } cases[] = {
        {{}, english, "en"},
        {klingon, english, "en"},
        {klingon, german, "de"},
        {QStringList{QStringLiteral("klingon"), QStringLiteral("en")}, german, "en"},
        {german, english, "de"},
        {klingon, {QStringLiteral("fr-FR")}, "de"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chooseStartupLanguage(c.override, c.system), QLatin1String(c.expected))
            << c.override.join(u',').toStdString() << " / " << c.system.join(u',').toStdString();
}

// Sees the quit request that reaches the application object.
class QuitWatch : public QObject {
public:
    bool requested = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Remembers a quit once seen, since other events follow it. Returning false passes each
        // event on, so the quit still ends the loop.
        requested = requested || event->type() == QEvent::Quit;
        return false;
    }
};

TEST_F(PreferencesTest, RelaunchStartsTheSameProgramAndQuitsOnlyWhenItStarted)
{
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "started" : "not started");
        QString program;
        QStringList arguments;
        // The callable only records what it is asked to start and reports the wanted outcome, so
        // no second program runs.
        EXPECT_EQ(relaunchApplication([&](const QString &p, const QStringList &a) {
                      program = p;
                      arguments = a;
                      return starts;
                  }),
                  starts);
        EXPECT_EQ(program, QCoreApplication::applicationFilePath());
        // The first argument is the program's own name, which is passed separately.
        EXPECT_EQ(arguments, QCoreApplication::arguments().mid(1));

        // The quit request comes through the event loop, before the exit queued after it.
        QuitWatch watch;
        QCoreApplication::instance()->installEventFilter(&watch);
        // Bounds the loop in the case without a quit request, where exec() would otherwise not
        // return.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
        QCoreApplication::exec();
        QCoreApplication::instance()->removeEventFilter(&watch);
        EXPECT_EQ(watch.requested, starts);
    }
}

TEST(AppearanceModeTest, EachModeHasItsOwnSymbolAndTexts)
{
    EXPECT_EQ(symbolName(AppearanceMode::system), QStringLiteral("circle.lefthalf.filled"));
    EXPECT_EQ(symbolName(AppearanceMode::light), QStringLiteral("sun.max.fill"));
    EXPECT_EQ(symbolName(AppearanceMode::dark), QStringLiteral("moon.fill"));
    // The titles are C strings, so their characters are compared and not their addresses. The keys
    // are the German texts themselves.
    EXPECT_STREQ(titleKey(AppearanceMode::light), "Hell");
    EXPECT_STREQ(descriptionKey(AppearanceMode::dark),
                 "Die App wird immer im dunklen Modus angezeigt.");
    EXPECT_STREQ(titleText(AppLanguage::english), "English");
    // The title for system is a key to translate; a language's own name is shown as it is,
    // whatever language the app speaks.
    EXPECT_TRUE(isTitleKey(AppLanguage::system));
    EXPECT_FALSE(isTitleKey(AppLanguage::german));
}

} // namespace
