/*
 * Checks how scan items and update results are written as JSON text and read back, and how items
 * compare, hash and report a hidden Rosetta dependency. Tests start from a fully filled or a
 * sparse item, turn it into text with the writer, and either compare the bytes or parse them into
 * a Qt object to change a key. The changed text then goes through one shared decoding helper,
 * which hands it to the decoder under test. Most failure cases alter a single key of a record that
 * is otherwise valid, so an error can be traced to that key. The item builders return a new item
 * on each call, so a test can change its own copy freely.
 */
#include "model/scan_item_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace archvane {
namespace {

// Upper case, hyphenated and without braces, which is the form the writer produces. Tests compare
// stored ids with this text directly, so changing its case or adding braces would break them.
const QString kId = QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");

// Leaves the owner, the damage text, the leftover versions and the kernel flag at their defaults,
// so the expected text in the encoding test has no keys for them. A field added here needs its key
// there as well, at the place where the writer puts it.
ScanItem fullItem()
{
    ScanItem item;
    item.id = QUuid::fromString(kId);
    item.name = QStringLiteral("Synth Studio");
    item.path = QStringLiteral("/Applications/Synth Studio.app");
    item.kind = ItemKind::application;
    item.architecture = {{CPUArch::x86_64, CPUArch::arm64}, true};
    item.status = CompatibilityStatus::native;
    item.rosettaHelpers = {QStringLiteral("Contents/Helpers/old-helper")};
    item.bundleIdentifier = QStringLiteral("com.example.synth");
    item.version = QStringLiteral("2.1");
    item.buildNumber = QStringLiteral("210");
    item.vendor = QStringLiteral("Example GmbH");
    item.teamIdentifier = QStringLiteral("ABCDE12345");
    item.categoryDescription = QStringLiteral("Musik");
    item.sizeOnDisk = 5'000'000'000LL; // beyond 32 bits
    // A whole second in UTC. The written form has no fractions of a second, so a millisecond part
    // here would make every round trip of the full item compare unequal.
    item.lastModified = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7), Qt::UTC);
    item.updateSource = UpdateSource::sparkle;
    item.sparkleFeedURL = QStringLiteral("https://example.com/appcast.xml");
    item.updateResult = UpdateCheckResult::updateAvailable(QStringLiteral("2.2"));
    return item;
}

// Sets no optional field and no update result. Tests rely on that: the optional keys must be
// missing from its text, and the update result must come out as the "not checked" case.
ScanItem minimalItem()
{
    ScanItem item;
    item.name = QStringLiteral("tool");
    item.path = QStringLiteral("/usr/local/bin/tool");
    item.kind = ItemKind::commandLineTool;
    item.architecture = {{CPUArch::x86_64}, true};
    item.status = CompatibilityStatus::needsRosetta;
    item.updateSource = UpdateSource::unsigned_;
    return item;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The stored text of an item, and the same as a Qt object for editing in the tests.
QByteArray encodedText(const ScanItem &item)
{
    json::Writer writer;
    writeScanItem(writer, item);
    return writer.take();
}

// Only for looking up and editing keys: a Qt object sorts its keys, so the stored order is lost
// here. Tests of the order must use encodedText. Text that did not parse would give an empty
// object, which shows up as missing keys.
QJsonObject encodeScanItem(const ScanItem &item)
{
    return QJsonDocument::fromJson(encodedText(item)).object();
}

QJsonObject encodeUpdateCheckResult(const UpdateCheckResult &result)
{
    json::Writer writer;
    writeUpdateCheckResult(writer, result);
    return QJsonDocument::fromJson(writer.take()).object();
}

// One decoder given the value of the text, read as the member of an object so that a
// value of any type reaches it. Every test text is valid JSON.
template <typename T>
Result<T> decoded(const QByteArray &text, Result<T> (*decode)(json::Reader &, json::Value))
{
    // For the text [] the reader gets {"value":[]}. The root is then an object whatever the text
    // holds, and a wrong type is judged by the decoder under test, not by the code that opens the
    // document.
    const auto result =
        json::readDocument<T>("{\"value\":" + text + "}", Error{QStringLiteral("no object")},
                              [decode](json::Reader &reader, json::Value root) -> Result<T> {
                                  // Stays empty until the member is reached, so "the decoder never
                                  // ran" can be told from "the decoder ran and returned an error".
                                  std::optional<Result<T>> value;
                                  reader.members(root, [&](std::string_view, json::Value member) {
                                      value = decode(reader, member);
                                      // An error returned by the decoder still counts as a
                                      // successful read here, because it is already kept in value
                                      // with its own message. Only a failure of the reader itself
                                      // is passed on. Reporting every error as notJson would hide
                                      // the messages that the tests compare.
                                      return reader.failed() ? json::Read::notJson : json::Read::ok;
                                  });
                                  return value ? *value : Error{QStringLiteral("no value")};
                              });
    // The texts are valid JSON, so a complaint about the syntax means that a decoder lost its
    // place in the text. Without this check, tests that only expect some failure would pass for
    // that wrong reason.
    if (!result) {
        EXPECT_FALSE(result.error().message.startsWith(u"Die Daten sind kein gültiges JSON"))
            << text.toStdString();
    }
    return result;
}

Result<ScanItem> decodeText(const QByteArray &json)
{
    // The plus sign turns the lambda into a plain function pointer, from which T can be deduced.
    // The archvane:: prefix picks the decoder from the header rather than the helper of the same
    // name below, which takes a Qt object.
    return decoded(
        json, +[](json::Reader &reader, json::Value value) {
            return archvane::decodeScanItem(reader, value);
        });
}

Result<ScanItem> decodeScanItem(const QJsonObject &object) { return decodeText(compact(object)); }

Result<UpdateCheckResult> decodeUpdateCheckResult(const QJsonObject &object)
{
    return decoded(compact(object), &archvane::decodeUpdateCheckResult);
}

// Takes any JSON value so that a list of the wrong type can be tried too. Whatever is not an array
// is sent as an object, and a plain number or text would therefore arrive as an empty object.
Result<QList<ScanItem>> decodeScanItems(const QJsonValue &value)
{
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return decoded(
        document.toJson(QJsonDocument::Compact), +[](json::Reader &reader, json::Value list) {
            return archvane::decodeScanItems(reader, list);
        });
}

// The encoded full item with one key changed (or removed, for an undefined value).
QJsonObject fullWith(const QString &key, const QJsonValue &value)
{
    // Starts from a record that decodes, so the changed key is the only possible cause of a
    // failure. A key the full item does not write, such as "leftoverVersions", is added rather
    // than replaced.
    QJsonObject object = encodeScanItem(fullItem());
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

// Compares bytes, not parsed objects, because the order of the keys and the spelling of the values
// are part of the stored form. The size must appear as 5000000000, without an exponent or a
// fraction. An unset kernel flag and an empty list of leftover versions write no key, while the
// helper list is always written.
TEST(ScanItemJsonTest, EncodesEveryFieldInItsStoredFormAndOrder)
{
    const QByteArray text = encodedText(fullItem());
    EXPECT_EQ(
        text,
        QByteArray(R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"Synth Studio",)"
                   R"("path":"/Applications/Synth Studio.app","kind":"application",)"
                   R"("architecture":{"architectures":["x86_64","arm64"],"isMachO":true},)"
                   R"("status":"native","rosettaHelpers":["Contents/Helpers/old-helper"],)"
                   R"("bundleIdentifier":"com.example.synth","version":"2.1",)"
                   R"("buildNumber":"210","vendor":"Example GmbH","teamIdentifier":"ABCDE12345",)"
                   R"("categoryDescription":"Musik","sizeOnDisk":5000000000,)"
                   R"("lastModified":"2024-03-09T14:05:07Z","updateSource":"sparkle",)"
                   R"("sparkleFeedURL":"https://example.com/appcast.xml",)"
                   R"("updateResult":{"updateAvailable":{"latest":"2.2"}}})"));
    // Slashes are written as they are.
    EXPECT_FALSE(text.contains("\\/"));
}

TEST(ScanItemJsonTest, RoundTripsFullAndMinimalRecords)
{
    ScanItem nilId = minimalItem(); // the nil UUID is a valid id too
    nilId.id = QUuid();
    ScanItem kext = minimalItem(); // the one kind of item that carries the kernel flag
    // Together with the leftover versions below, this covers the two keys that the other three
    // items leave out. Without this item, their reading and writing would not be part of the round
    // trip.
    kext.architecture = {{CPUArch::x86_64}, true, true};
    kext.status = CompatibilityStatus::incompatible;
    kext.leftoverVersions = {u"1.0"_qs, u"1.1"_qs};
    for (const ScanItem &item : {fullItem(), minimalItem(), nilId, kext}) {
        const auto decoded = decodeText(encodedText(item));
        ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
        EXPECT_EQ(*decoded, item);
        // Items that compare equal must hash equally, or a decoded item would not be found in a
        // hash set that holds the original.
        EXPECT_EQ(qHash(*decoded), qHash(item));
    }
}

TEST(ScanItemJsonTest, AbsentOptionalFieldsHaveNoKey)
{
    const QJsonObject object = encodeScanItem(minimalItem());
    for (const char *key :
         {"bundleIdentifier", "version", "buildNumber", "vendor", "teamIdentifier",
          "categoryDescription", "sizeOnDisk", "lastModified", "sparkleFeedURL"})
        EXPECT_FALSE(object.contains(QLatin1String(key))) << key;
    // Having nothing to say does not remove these two keys: the helpers are written as [] and the
    // update result as {"notChecked":{}}. The decoder treats both as required, so leaving them out
    // would make the record unreadable.
    EXPECT_EQ(object.value(QStringLiteral("rosettaHelpers")), QJsonArray());
    EXPECT_EQ(object.value(QStringLiteral("updateResult")),
              QJsonObject({{QStringLiteral("notChecked"), QJsonObject()}}));
}

// For an optional field, "vendor":null and no "vendor" key at all mean the same. Required keys
// differ: a null name is an error, as the table of decoding errors shows.
TEST(ScanItemJsonTest, NullOptionalValueIsAbsent)
{
    struct Case {
        const char *key;
        std::function<void(ScanItem &)> clear;
    };
    const Case cases[] = {
        {"vendor", [](ScanItem &i) { i.vendor.reset(); }},
        {"version", [](ScanItem &i) { i.version.reset(); }},
        {"sizeOnDisk", [](ScanItem &i) { i.sizeOnDisk.reset(); }},
        {"lastModified", [](ScanItem &i) { i.lastModified.reset(); }},
        {"sparkleFeedURL", [](ScanItem &i) { i.sparkleFeedURL.reset(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        ScanItem expected = fullItem();
        c.clear(expected);
        // Null is stored as the value of the key, while Undefined makes fullWith remove the key,
        // so each field is tried in both forms.
        for (const QJsonValue &value :
             {QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined)}) {
            const auto decoded = decodeScanItem(fullWith(QLatin1String(c.key), value));
            ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
            EXPECT_EQ(*decoded, expected);
        }
    }
}

// An empty text is a value, not the lack of one: it is stored, read back and compared as
// present, however it was made.
template <typename Field> void expectEmptyTextPresent(const char *key, Field ScanItem::*field)
{
    SCOPED_TRACE(key);
    // The first is a null QString, the second an empty literal, the third a text cut down to
    // nothing. Qt compares all three as equal, so a field that took a null text for an absent one
    // would only be noticed by asking has_value.
    for (const QString &empty : {QString(), QString(u""_qs), QString(u"x"_qs).left(0)}) {
        ScanItem item = minimalItem();
        item.*field = empty;
        ASSERT_TRUE((item.*field).has_value());
        const ScanItem copy = item;
        EXPECT_TRUE((copy.*field).has_value());
        EXPECT_NE(copy, minimalItem());
        // The key must be written with "" as its value. Leaving it out or writing null would read
        // back as absent.
        EXPECT_EQ(encodeScanItem(item).value(QLatin1String(key)), QJsonValue(u""_qs));
        const auto decoded = decodeText(encodedText(item));
        ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
        EXPECT_TRUE(((*decoded).*field).has_value());
        EXPECT_EQ(*decoded, item);
    }
}

TEST(ScanItemJsonTest, EmptyTextIsPresent)
{
    expectEmptyTextPresent("bundleIdentifier", &ScanItem::bundleIdentifier);
    expectEmptyTextPresent("version", &ScanItem::version);
    expectEmptyTextPresent("buildNumber", &ScanItem::buildNumber);
    expectEmptyTextPresent("vendor", &ScanItem::vendor);
    expectEmptyTextPresent("teamIdentifier", &ScanItem::teamIdentifier);
    expectEmptyTextPresent("owner", &ScanItem::owner);
    expectEmptyTextPresent("categoryDescription", &ScanItem::categoryDescription);
    expectEmptyTextPresent("sparkleFeedURL", &ScanItem::sparkleFeedURL);
    expectEmptyTextPresent("damage", &ScanItem::damage);
}

// A maker's name, team and version are held once however many items carry them.
TEST(ScanItemJsonTest, RepeatedTextsOfAListAreHeldOnce)
{
    ScanItem first = fullItem();
    ScanItem second = fullItem();
    // A different id and name make these two separate records, while the version, vendor, team and
    // category stay equal in content and are the texts expected to be shared.
    second.id = QUuid::createUuid();
    second.name = u"Other"_qs;
    // Both items go through one call and so through one reader. The expectation is about texts
    // repeated within a list, not across separate documents.
    const auto decoded = decodeScanItems(QJsonArray{encodeScanItem(first), encodeScanItem(second)});
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    ASSERT_EQ(decoded->size(), 2);
    const ScanItem &a = decoded->at(0);
    const ScanItem &b = decoded->at(1);
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, second);
    // &* gives the address of the text object itself, so two equal but separate texts would fail.
    // The braces need pointers of one type, which is why only fields of the same type can be added
    // to this loop.
    for (const auto field : {&ScanItem::version, &ScanItem::vendor, &ScanItem::teamIdentifier,
                             &ScanItem::categoryDescription})
        EXPECT_EQ(&*(a.*field), &*(b.*field)); // one text object for both
}

// Past the texts a reader keeps, and for texts too long to keep, every item still reads
// back as written.
TEST(ScanItemJsonTest, ManyDistinctAndLongTextsReadBackAsWritten)
{
    QJsonArray stored;
    QList<ScanItem> written;
    // Enough rounds to bring 2104 different vendor names into one list, so most of the names are
    // new to the reader while a few keep coming back.
    for (int i = 0; i < 4200; ++i) {
        ScanItem item = minimalItem();
        item.id = QUuid::createUuid();
        // Odd rounds give a name of their own, such as "Vendor 4199", while even rounds repeat
        // seven names: round 8 gives "Vendor 1". New and repeated texts thus alternate through the
        // whole list, and a mix-up between a kept text and a new one would show in the comparison
        // at the end.
        item.vendor =
            i % 2 ? QStringLiteral("Vendor %1").arg(i) : QStringLiteral("Vendor %1").arg(i % 7);
        // Applies to rounds 0, 1000, 2000, 3000 and 4000, with lengths from 300 to 304. The
        // lengths differ so that one long text taken for another would be noticed, although all
        // consist of the same letter.
        if (i % 1000 == 0)
            item.teamIdentifier = QString(300 + i / 1000, QLatin1Char('T'));
        stored.append(encodeScanItem(item));
        written.append(item);
    }
    const auto decoded = decodeScanItems(stored);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    EXPECT_EQ(*decoded, written);
}

// Thousands of items carry the same few slice combinations.
TEST(ScanItemJsonTest, EqualArchitectureListsAreHeldOnce)
{
    ScanItem intel = minimalItem();
    intel.architecture = {{CPUArch::x86_64, CPUArch::arm64}, true};
    ScanItem other = intel;
    // A new assignment, because a copied list shares its storage with the original until one of
    // them changes. The assertion below makes sure that the two lists start apart, so any sharing
    // found later comes from decoding.
    other.architecture = {{CPUArch::x86_64, CPUArch::arm64}, true};
    ASSERT_NE(intel.architecture.architectures.constData(),
              other.architecture.architectures.constData());
    // Two separate calls, each with its own document, and still one list is expected. The sharing
    // reaches beyond a single reader, unlike the check for repeated texts, which stays within one
    // list.
    const auto first = decodeText(encodedText(intel));
    const auto second = decodeText(encodedText(other));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first->architecture, intel.architecture);
    // constData is needed for this comparison. Calling data on a list that can be changed gives it
    // storage of its own first, and the addresses would then differ even where the lists were
    // shared.
    EXPECT_EQ(first->architecture.architectures.constData(),
              second->architecture.architectures.constData());
    ScanItem changed = *second; // a change to one leaves the other as it was
    changed.architecture.architectures.append(CPUArch::i386);
    EXPECT_EQ(first->architecture, intel.architecture);
}

// Unknown keys appear at three levels: "addedLater" in the record, "future" in the architecture
// and "extra" in the update result. The last one stands beside "failed" and must not count as a
// second case. Skipping such keys keeps data readable when it holds more than this decoder knows.
TEST(ScanItemJsonTest, ReadsIgnoringUnknownKeysAndKeyOrder)
{
    const auto decoded = decodeText(
        R"({"updateResult":{"failed":{"reason":"offline"},"extra":1},"updateSource":"developerID",)"
        R"("status":"unknown","rosettaHelpers":[],"path":"/bin/x","name":"x","kind":"other",)"
        R"("architecture":{"isMachO":false,"architectures":[],"future":true},)"
        R"("id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","addedLater":{"a":[1,2]}})");
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    // Ids compare by value, not by text, so the lower-case form in the record equals the
    // upper-case constant.
    EXPECT_EQ(decoded->id, QUuid::fromString(kId));
    EXPECT_EQ(decoded->updateResult, UpdateCheckResult::failed(QStringLiteral("offline")));
    EXPECT_EQ(decoded->architecture, ArchitectureReport::notMachO());
    // A lower-case id is written in upper case next time.
    EXPECT_EQ(encodeScanItem(*decoded).value(QStringLiteral("id")).toString(), kId);
}

TEST(ScanItemJsonTest, UpdateResultRoundTripsEveryCase)
{
    const UpdateCheckResult results[] = {
        UpdateCheckResult::notChecked(),
        UpdateCheckResult::checking(),
        UpdateCheckResult::upToDate(QStringLiteral("1.0")),
        UpdateCheckResult::updateAvailable(QStringLiteral("1.1")),
        UpdateCheckResult::noFeed(),
        UpdateCheckResult::failed(QStringLiteral("Zeitüberschreitung")),
    };
    // Collects the key of each case. Two cases stored under the same key would still round trip if
    // the decoder guessed well, but they would leave fewer than six entries here.
    QSet<QString> keys;
    for (const UpdateCheckResult &result : results) {
        const QJsonObject encoded = encodeUpdateCheckResult(result);
        ASSERT_EQ(encoded.size(), 1);
        keys.insert(encoded.keys().first());
        const auto decoded = decodeUpdateCheckResult(encoded);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
        EXPECT_EQ(*decoded, result);
    }
    EXPECT_EQ(keys, (QSet<QString>{"notChecked", "checking", "upToDate", "updateAvailable",
                                   "noFeed", "failed"}));
}

// The rule of one key counts known keys only. "outdated" alone makes zero and fails, "outdated"
// with "noFeed" makes one and passes, "upToDate" with "failed" makes two and fails. The value of a
// case must be an object even when nothing is read from it: {"checking":{"ignored":5}} passes,
// while an array or null does not.
TEST(ScanItemJsonTest, MalformedUpdateResults)
{
    const QString wrongCount = QStringLiteral("Invalid number of keys found, expected one.");
    struct Case {
        const char *json;
        bool ok;
        const char *message; // nullptr: any message
    };
    const Case cases[] = {
        {R"({})", false, "Invalid number of keys found, expected one."},
        {R"({"upToDate":{"latest":"1"},"failed":{"reason":"x"}})", false,
         "Invalid number of keys found, expected one."},
        {R"({"outdated":{}})", false, "Invalid number of keys found, expected one."},
        {R"({"outdated":{},"noFeed":{}})", true, nullptr},
        {R"({"checking":{"ignored":5}})", true, nullptr},
        {R"({"checking":[]})", false, nullptr},
        {R"({"noFeed":null})", false, nullptr},
        {R"({"upToDate":{}})", false, nullptr},
        {R"({"upToDate":{"latest":3}})", false, nullptr},
        {R"({"failed":{"latest":"x"}})", false, nullptr},
        {R"({"updateAvailable":{"latest":"2.0"}})", true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // The variable being declared already hides the function template of the same name, so the
        // call has to be qualified with the namespace.
        const auto decoded =
            archvane::decoded<UpdateCheckResult>(c.json, &archvane::decodeUpdateCheckResult);
        EXPECT_EQ(decoded.ok(), c.ok);
        if (!decoded.ok()) {
            EXPECT_FALSE(decoded.error().message.isEmpty());
            // Rows without a message still rule one out: a fault inside a case must not be
            // reported as a wrong number of keys, since that would point the reader of the message
            // to the wrong place.
            if (c.message)
                EXPECT_EQ(decoded.error().message, QLatin1String(c.message));
            else
                EXPECT_NE(decoded.error().message, wrongCount);
        }
    }
    // Not an object at all.
    EXPECT_FALSE(decoded<UpdateCheckResult>(R"("notChecked")", &archvane::decodeUpdateCheckResult));
    // Inside a record the same message comes through.
    const auto item = decodeScanItem(fullWith(QStringLiteral("updateResult"), QJsonObject()));
    ASSERT_FALSE(item.ok());
    EXPECT_EQ(item.error().message, wrongCount);
}

// Each row changes one key of the full record, and the error has to name that key. A failure for
// another reason therefore does not pass, and whoever reads the message learns which field was
// bad.
TEST(ScanItemJsonTest, DecodingErrors)
{
    struct Case {
        const char *key;
        QJsonValue value;               // undefined: the key is removed
        const char *mentions = nullptr; // the key the message names, when not key itself
    };
    // fullWith takes an undefined value as a request to remove the key, so rows with it test a
    // missing key, not a null one.
    const QJsonValue missing = QJsonValue::Undefined;
    // Faults inside the architecture should name the inner key, such as "isMachO". The row without
    // the list of architectures expects only "architecture", which is also part of
    // "architectures", so either name satisfies it. Enumeration texts are matched by exact case:
    // "application" is valid and "Application" is not. An id may be in lower case but must have
    // its hyphens and no braces. A size must be a whole number that fits the field, which rules
    // out both 1.5 and 1e300.
    const Case cases[] = {
        // every required key missing
        {"id", missing},
        {"name", missing},
        {"path", missing},
        {"kind", missing},
        {"architecture", missing},
        {"status", missing},
        {"rosettaHelpers", missing},
        {"updateSource", missing},
        {"updateResult", missing},
        // required keys null or of the wrong type
        {"name", QJsonValue::Null},
        {"name", 5},
        {"path", QJsonArray()},
        {"rosettaHelpers", QStringLiteral("a")},
        {"rosettaHelpers", QJsonArray{QStringLiteral("a"), 1}},
        {"leftoverVersions", QStringLiteral("1.0")},
        {"leftoverVersions", QJsonArray{QStringLiteral("1.0"), 1}},
        {"architecture", QJsonArray()},
        {"architecture", QJsonObject{{QStringLiteral("isMachO"), true}}},
        {"architecture",
         QJsonObject{{QStringLiteral("architectures"), QJsonArray{QStringLiteral("arm64")}},
                     {QStringLiteral("isMachO"), 1}},
         "isMachO"},
        {"architecture", QJsonObject{{QStringLiteral("architectures"), QJsonArray()}}, "isMachO"},
        {"architecture",
         QJsonObject{{QStringLiteral("architectures"), QJsonArray()},
                     {QStringLiteral("isMachO"), true},
                     {QStringLiteral("kernelCode"), QStringLiteral("yes")}},
         "kernelCode"},
        // unknown enumeration values
        {"kind", QStringLiteral("plugin")},
        {"kind", QStringLiteral("Application")},
        {"status", QStringLiteral("rosetta")},
        {"updateSource", QStringLiteral("store")},
        {"architecture",
         QJsonObject{{QStringLiteral("architectures"), QJsonArray{QStringLiteral("mips")}},
                     {QStringLiteral("isMachO"), true}}},
        // ids that are no UUID text
        {"id", QStringLiteral("not-a-uuid")},
        {"id", QStringLiteral("{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}")},
        {"id", QStringLiteral("6BA7B8109DAD11D180B400C04FD430C8")},
        {"id", QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430CG")},
        {"id", QStringLiteral("6BA7B810-9DAD+11D1-80B4-00C04FD430C8")},
        {"id", 12},
        // optional keys of the wrong type
        {"vendor", 1},
        {"version", true},
        {"sparkleFeedURL", QJsonObject()},
        {"sizeOnDisk", QStringLiteral("12")},
        {"sizeOnDisk", 1.5},
        {"sizeOnDisk", 1e300},
        {"lastModified", 1700000000},
        // dates that are not ISO 8601 with a zone
        {"lastModified", QStringLiteral("gestern")},
        {"lastModified", QStringLiteral("2024-03-09")},
        {"lastModified", QStringLiteral("2024-03-09T14:05:07")},
        {"lastModified", QStringLiteral("2024-03-09T14:05Z")},
        {"lastModified", QStringLiteral("2024-13-09T14:05:07Z")},
        {"lastModified", QStringLiteral("2024-03-09 14:05:07Z")},
    };
    for (const Case &c : cases) {
        // The value is wrapped in an array because a Qt JSON document can only hold an array or an
        // object at its top level.
        SCOPED_TRACE(
            std::string(c.key) + " = " +
            QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        const auto decoded = decodeScanItem(fullWith(QLatin1String(c.key), c.value));
        // An assertion, because the error may only be looked at when there is one. It also ends
        // the test, so rows after the first one that wrongly decodes are not tried.
        ASSERT_FALSE(decoded.ok());
        EXPECT_TRUE(
            decoded.error().message.contains(QLatin1String(c.mentions ? c.mentions : c.key)))
            << decoded.error().message.toStdString();
    }
    EXPECT_FALSE(decodeText("[]").ok());
}

TEST(ScanItemJsonTest, OneBadItemFailsTheWholeList)
{
    const QJsonArray good{encodeScanItem(fullItem()), encodeScanItem(minimalItem())};
    const auto decoded = decodeScanItems(good);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->size(), 2);

    // The bad record comes last, after two that decode. Even then the caller gets an error and not
    // the two good items, so a partly readable list is never taken for a complete one.
    QJsonArray bad = good;
    bad.append(fullWith(QStringLiteral("kind"), QStringLiteral("gadget")));
    EXPECT_FALSE(decodeScanItems(bad).ok());
    EXPECT_FALSE(decodeScanItems(QJsonObject()).ok());
}

TEST(ScanItemJsonTest, Dates)
{
    struct Case {
        const char *text;
        qint64 msecsSinceEpoch;
    };
    // 2024-03-09T14:05:07Z
    const qint64 base = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7), Qt::UTC).toMSecsSinceEpoch();
    // 16:05:07+02:00 is two hours ahead of UTC and thus the same moment as 14:05:07Z. The third
    // text keeps its 250 milliseconds when read, yet all three are written back as the same text.
    const Case cases[] = {
        {"2024-03-09T14:05:07Z", base},
        {"2024-03-09T16:05:07+02:00", base},
        {"2024-03-09T14:05:07.250Z", base + 250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = dateFromIsoText(QLatin1String(c.text));
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(date->toMSecsSinceEpoch(), c.msecsSinceEpoch);
        EXPECT_EQ(isoDateText(*date), QStringLiteral("2024-03-09T14:05:07Z"));
    }
    // A local time is written in UTC.
    const QDateTime offset(QDate(2024, 3, 9), QTime(16, 5, 7), Qt::OffsetFromUTC, 7200);
    // The offset of 7200 seconds is two hours, so 16:05:07 becomes 14:05:07 in UTC.
    EXPECT_EQ(isoDateText(offset), QStringLiteral("2024-03-09T14:05:07Z"));

    // Fractional seconds are dropped when written: after a round trip only that field differs.
    ScanItem item = fullItem();
    // With 640 milliseconds, rounding would give 14:05:08. The expected 14:05:07 shows that the
    // fraction is cut off instead.
    item.lastModified = item.lastModified->addMSecs(640);
    const auto decoded = decodeText(encodedText(item));
    ASSERT_TRUE(decoded.ok());
    EXPECT_NE(*decoded, item);
    EXPECT_EQ(*decoded->lastModified, *fullItem().lastModified);
    // Putting the original time back must make the items equal again, which proves that nothing
    // else was lost on the way.
    ScanItem repaired = *decoded;
    repaired.lastModified = item.lastModified;
    EXPECT_EQ(repaired, item);
}

// The form every stored date takes is made by hand: it is the general ISO form of the same
// moment across the calendar (leap days, centuries, before 1970, the first and last second of
// the years it covers), and just outside those years the general form is written.
TEST(ScanItemJsonTest, DatesAcrossTheCalendarHaveTheGeneralIsoForm)
{
    // 2000 is a leap year and 1900 is not, so the day after 28 February 1900 is 1 March. 03:14:08
    // on 19 January 2038 is the first second that no longer fits a signed 32-bit count from 1970.
    // QDate has no year 0, so 31 December of year -1 is the day just before 1 January of year 1.
    const QDateTime dates[] = {
        QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0), Qt::UTC),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(2000, 2, 29), QTime(12, 0, 0), Qt::UTC),
        QDateTime(QDate(1900, 2, 28), QTime(1, 2, 3), Qt::UTC),
        QDateTime(QDate(1900, 3, 1), QTime(1, 2, 3), Qt::UTC),
        QDateTime(QDate(2100, 3, 1), QTime(0, 0, 1), Qt::UTC),
        QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8), Qt::UTC),
        QDateTime(QDate(1, 1, 1), QTime(0, 0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(-1, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0, 0), Qt::UTC),
    };
    for (const QDateTime &date : dates) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(isoDateText(date).toStdString(), date.toString(Qt::ISODate).toStdString());
    }
}

// A file's modification time can be set to anything: one without an ISO form (outside the
// years 1 to 9999) is stored as unknown, since a stored text that cannot be read back would
// make the whole cache unreadable. The rest of the item is kept.
TEST(ScanItemJsonTest, AModificationTimeWithoutAnIsoFormIsStoredAsUnknown)
{
    // The first two lie one second outside the covered years. The third is about 2218 years before
    // 1970 and so before year 1. The fourth is the largest count of seconds whose milliseconds
    // still fit 64 bits. The last is an invalid date, which is present in the item but holds no
    // moment.
    const QDateTime dates[] = {
        QDateTime(QDate(-1, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0, 0), Qt::UTC),
        QDateTime::fromSecsSinceEpoch(-70'000'000'000, Qt::UTC),
        QDateTime::fromSecsSinceEpoch(std::numeric_limits<qint64>::max() / 1000, Qt::UTC),
        QDateTime(),
    };
    for (const QDateTime &date : dates) {
        SCOPED_TRACE(date.toSecsSinceEpoch());
        ScanItem item = fullItem();
        item.lastModified = date;
        const QByteArray text = encodedText(item);
        EXPECT_FALSE(text.contains("lastModified")) << text.toStdString();
        const auto decoded = decodeText(text);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
        // The time is the only field given up, so the original without it must equal what was read
        // back.
        item.lastModified.reset();
        EXPECT_EQ(*decoded, item);
    }
}

// Hidden means that the item itself counts as native while at least one helper is listed. An item
// that needs Rosetta itself shows this through its own status, so its helpers add nothing hidden,
// and an unknown status does not count either.
TEST(ScanItemTest, HiddenRosettaDependency)
{
    struct Case {
        CompatibilityStatus status;
        QStringList helpers;
        bool expected;
    };
    const Case cases[] = {
        {CompatibilityStatus::native, {QStringLiteral("Contents/MacOS/helper")}, true},
        {CompatibilityStatus::native, {}, false},
        {CompatibilityStatus::needsRosetta, {QStringLiteral("Contents/MacOS/helper")}, false},
        {CompatibilityStatus::unknown, {QStringLiteral("x")}, false},
    };
    for (const Case &c : cases) {
        ScanItem item = minimalItem();
        item.status = c.status;
        item.rosettaHelpers = c.helpers;
        EXPECT_EQ(item.hasHiddenRosettaDependency(), c.expected);
    }
}

// One change per field, each made on a new copy of the base, so a field left out of the comparison
// or of the hash fails in its own row. A field added to ScanItem needs a row here, because nothing
// else in this test would notice its absence.
TEST(ScanItemTest, EqualityAndHashCoverEveryField)
{
    const ScanItem base = fullItem();
    const std::function<void(ScanItem &)> changes[] = {
        [](ScanItem &i) { i.id = QUuid::createUuid(); },
        [](ScanItem &i) { i.name += QLatin1Char('x'); },
        [](ScanItem &i) { i.path += QLatin1Char('x'); },
        [](ScanItem &i) { i.kind = ItemKind::other; },
        [](ScanItem &i) { i.architecture.isMachO = false; },
        [](ScanItem &i) { i.architecture.kernelCode = true; },
        [](ScanItem &i) { i.leftoverVersions = {u"0.9"_qs}; },
        [](ScanItem &i) { i.status = CompatibilityStatus::unknown; },
        [](ScanItem &i) { i.rosettaHelpers.clear(); },
        [](ScanItem &i) { i.bundleIdentifier.reset(); },
        [](ScanItem &i) { i.version = QStringLiteral("9"); },
        [](ScanItem &i) { i.buildNumber.reset(); },
        [](ScanItem &i) { i.vendor.reset(); },
        [](ScanItem &i) { i.teamIdentifier.reset(); },
        [](ScanItem &i) { i.categoryDescription.reset(); },
        [](ScanItem &i) { i.sizeOnDisk = 1; },
        [](ScanItem &i) { i.lastModified.reset(); },
        [](ScanItem &i) { i.updateSource = UpdateSource::unknown; },
        [](ScanItem &i) { i.sparkleFeedURL.reset(); },
        [](ScanItem &i) { i.owner = QString(); }, // empty, not absent
        [](ScanItem &i) { i.damage = u"Contents/MacOS/x: truncated"_qs; },
        [](ScanItem &i) {
            // Stays in the same case and changes only the version inside it, from 2.2 to 2.3, so
            // comparing the kind of result alone would not be enough.
            i.updateResult = UpdateCheckResult::updateAvailable(QStringLiteral("2.3"));
        },
    };
    int index = 0;
    for (const auto &change : changes) {
        // The changes have no names, so a failure is traced by its position counted from 0: 0 is
        // the id and 7 the status.
        SCOPED_TRACE(index++);
        ScanItem changed = base;
        change(changed);
        EXPECT_NE(changed, base);
        // Stricter than a hash has to be, since different items may share one. Here a match almost
        // surely means that the changed field does not enter the hash.
        EXPECT_NE(qHash(changed), qHash(base));
    }
}

} // namespace
} // namespace archvane
