/*
 * Keeps the report schema and the program in step from two sides: the enum lists in the schema are
 * compared with the names the program serializes, and reports are run through a Python validator.
 * schemaFaults() takes any non-zero exit for faults, so the tests that validate ask
 * validatorMissing() first and skip if it says so. The reports come from golden files, from copies
 * of a good report broken on purpose, and from fresh scans of a generated volume.
 */
#include "model/architecture.h"
#include "model/item_kind.h"
#include "model/update_source.h"
#include "support/cli_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace archvane {
namespace {

const QString kSchema = QStringLiteral(ARCHVANE_SOURCE_DIR "/docs/report.schema.json");

// The schema's validator on the files (JSON reports; NDJSON reports line by line): its
// faults, or nothing when every file is valid. Skips the test when jsonschema is missing.
QString schemaFaults(const QStringList &files)
{
    // The schema is the validator's first argument and the reports follow it, so one process
    // checks the whole list.
    const test::ProgramRun run = test::runProgram(
        QStringLiteral("python3"),
        QStringList{QStringLiteral(ARCHVANE_SOURCE_DIR "/tests/cli/validate-report-schema"),
                    kSchema} +
            files);
    // The exit code alone decides: on 0 the output is dropped, which lets callers compare the
    // result with an empty QString.
    if (run.exitCode == 0)
        return {};
    return run.outText() + run.err;
}

// A fresh interpreter that does nothing but import the module answers the question through its
// exit code.
bool validatorMissing()
{
    return test::runProgram(QStringLiteral("python3"),
                            {QStringLiteral("-c"), QStringLiteral("import jsonschema")})
               .exitCode != 0;
}

// Reads the schema from disk on each call. A name that $defs lacks gives an empty object, not an
// error, and shows up later as an empty list in the caller's comparison. The open is checked with
// EXPECT because ASSERT can't be used in a function that returns a value.
QJsonObject schemaDefinition(const char *name)
{
    QFile file(kSchema);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(u"$defs")
        .toObject()
        .value(QLatin1String(name))
        .toObject();
}

// Keeps the order of the cases, and so the comparisons built on it check order as well as content.
template <typename Enum> QStringList serializedNames(const QList<Enum> &cases)
{
    QStringList names;
    for (Enum value : cases)
        names.append(serializedName(value));
    return names;
}

// A value that is no array gives an empty list, and an entry that is no string gives an empty
// text, so either one makes the comparison with the program's names fail.
QStringList texts(const QJsonValue &array)
{
    QStringList list;
    for (const QJsonValue &value : array.toArray())
        list.append(value.toString());
    return list;
}

// A new kind, status, architecture or update source is a value the schema has to allow.
TEST(ReportSchema, NamesEveryValueTheProgramWrites)
{
    // The lists have to agree entry by entry: a name missing on one side, an extra one or a
    // different order in the schema each fails the test.
    const QJsonObject item = schemaDefinition("item").value(u"properties").toObject();
    EXPECT_EQ(texts(item.value(u"kind").toObject().value(u"enum")),
              serializedNames(allItemKinds()));
    EXPECT_EQ(texts(item.value(u"status").toObject().value(u"enum")),
              serializedNames(allCompatibilityStatuses()));
    EXPECT_EQ(texts(item.value(u"updateSource").toObject().value(u"enum")),
              serializedNames(allUpdateSources()));
    // An item holds several architectures, so here the enum sits one level deeper, under the
    // array's "items".
    EXPECT_EQ(
        texts(item.value(u"architectures").toObject().value(u"items").toObject().value(u"enum")),
        serializedNames(allCPUArchs()));
}

TEST(ReportSchema, GoldenReportsAreValid)
{
    if (validatorMissing())
        GTEST_SKIP() << "python3-jsonschema is not installed (scripts/bootstrap installs it)";
    const QString golden = QStringLiteral(ARCHVANE_SOURCE_DIR "/tests/persistence/golden/");
    QStringList reports{golden + QStringLiteral("report.json"),
                        golden + QStringLiteral("empty.json")};
    // The command's golden reports stand for the place, the time and the machine of each run:
    // filled in with values of one.
    test::TempDir dir;
    for (const char *name : {"folder-scan.json", "folder-scan.ndjson"}) {
        QFile file(QStringLiteral(ARCHVANE_SOURCE_DIR "/tests/cli/golden/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // $TREE and $NOW become bare text, while $MACHINE becomes a whole JSON object and so
        // stands where a value belongs. The path is filled in with its slashes escaped as \/,
        // which JSON reads as plain slashes.
        const QByteArray filled =
            file.readAll()
                .replace("$TREE", "\\/Users\\/anna\\/tree")
                .replace("$NOW", "2026-01-05T10:15:30Z")
                .replace("$MACHINE", R"({"computerName": null, "givenName": null, )"
                                     R"("hardwareUUID": null, "hostName": "build-7", )"
                                     R"("localHostName": null, "machineId": null, )"
                                     R"("name": "build-7", "serialNumber": null})");
        // A dollar sign left over means a placeholder that has no value above. Stopping here names
        // the golden file at once; it also means that these files can't hold a dollar sign of
        // their own.
        ASSERT_FALSE(filled.contains('$')) << name;
        reports.append(dir.write(QLatin1String(name), filled));
    }
    EXPECT_EQ(schemaFaults(reports), QString());
}

// The validator is no check that passes anything: a report that breaks the schema fails.
TEST(ReportSchema, ValidatorRefusesWhatBreaksTheSchema)
{
    if (validatorMissing())
        GTEST_SKIP() << "python3-jsonschema is not installed (scripts/bootstrap installs it)";
    QFile file(QStringLiteral(ARCHVANE_SOURCE_DIR "/tests/persistence/golden/report.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    test::TempDir dir;
    // Each case is a text replacement and a piece of the message it must cause. Checking the
    // message shows that the report was refused for this fault and not because, say, it was no
    // longer JSON.
    const struct {
        const char *from;
        const char *to;
        const char *fault;
    } cases[] = {
        {"\"kind\": \"application\"", "\"kind\": \"toaster\"", "'toaster' is not one of"},
        {"\"schemaVersion\": 1", "\"schemaVersion\": 2", "1 was expected"},
        {"\"complete\": true", "\"complete\": \"yes\"", "is not of type"},
        {"\"damage\": null", "\"damage\": [\"cut\"]", "is not of type"},
        {"\"isUniversal\": true", "\"isUniversal\": true, \"unlisted\": 1",
         "Additional properties are not allowed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        // If the golden report no longer held this text, the replacement would change nothing and
        // the case would test a valid report.
        ASSERT_TRUE(good.contains(c.from));
        // replace() changes its object in place and at every match, hence the copy: each case
        // starts again from the good report. The cases share one file name, as each is validated
        // before the next is written.
        const QString bad =
            dir.write(QStringLiteral("bad.json"), QByteArray(good).replace(c.from, c.to));
        // The message after << is evaluated only on failure, so the second validator run costs
        // nothing when the case passes.
        EXPECT_TRUE(schemaFaults({bad}).contains(QLatin1String(c.fault)))
            << schemaFaults({bad}).toStdString();
    }
}

// A scan of the sample volume in both JSON forms is valid, and names the volume's Mac by the
// names in its own preferences, never the machine that ran the scan.
TEST(ReportSchema, SampleVolumeScanIsValidAndNamesTheVolumesMac)
{
    if (validatorMissing())
        GTEST_SKIP() << "python3-jsonschema is not installed (scripts/bootstrap installs it)";
    test::TempDir dir;
    const QString volume = dir.file(QStringLiteral("volume"));
    const test::ProgramRun made = test::runProgram(
        QStringLiteral(ARCHVANE_SOURCE_DIR "/tools/make-sample-volume"),
        {volume, QStringLiteral("--signer"),
         QStringLiteral(ARCHVANE_BINARY_DIR "/tools/fixture-signer/archvane-fixture-sign")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // The list ends with --output on purpose: the loop below appends the file as its value first
    // and the extra options after it.
    const QStringList scan{QStringLiteral("scan"),
                           QStringLiteral("--root"),
                           volume,
                           QStringLiteral("--home"),
                           volume + QStringLiteral("/Users/anna"),
                           QStringLiteral("--system-apps"),
                           QStringLiteral("--output")};
    const QString json = dir.file(QStringLiteral("scan.json"));
    const QString ndjson = dir.file(QStringLiteral("scan.ndjson"));
    const QString named = dir.file(QStringLiteral("named.json"));
    for (const auto &[file, extra] :
         {std::pair{json, QStringList{QStringLiteral("--format"), QStringLiteral("json")}},
          std::pair{ndjson, QStringList{QStringLiteral("--format"), QStringLiteral("ndjson")}},
          std::pair{named,
                    QStringList{QStringLiteral("--format"), QStringLiteral("json"),
                                QStringLiteral("--machine-name"), QStringLiteral("Empfang 2")}}}) {
        const test::CliRun run = test::runCli(scan + QStringList{file} + extra);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    EXPECT_EQ(schemaFaults({json, ndjson, named}), QString());

    QFile report(json);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QJsonObject document = QJsonDocument::fromJson(report.readAll()).object();
    EXPECT_EQ(document.value(u"complete"), QJsonValue(true));
    // Objects are equal only if they have the same keys, so names the volume doesn't give must be
    // written as null, not left out. With no name given on the command line, "name" takes the
    // value of "computerName".
    EXPECT_EQ(document.value(u"machine").toObject(),
              (QJsonObject{{u"computerName"_qs, u"Annas MacBook Pro"_qs},
                           {u"givenName"_qs, QJsonValue::Null},
                           {u"hardwareUUID"_qs, QJsonValue::Null},
                           {u"hostName"_qs, QJsonValue::Null},
                           {u"localHostName"_qs, u"Annas-MacBook-Pro"_qs},
                           {u"machineId"_qs, QJsonValue::Null},
                           {u"name"_qs, u"Annas MacBook Pro"_qs},
                           {u"serialNumber"_qs, QJsonValue::Null}}));
    // Every line carries the same machine and time as the whole report.
    QFile lines(ndjson);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = lines.readAll().split('\n');
    // The newline after the last row leaves an empty piece behind the split: three items give four
    // pieces. Hence the 1 taken off here and in the loop.
    ASSERT_EQ(rows.size() - 1, document.value(u"itemCount").toInt());
    for (const QByteArray &row : rows.mid(0, rows.size() - 1)) {
        const QJsonObject line = QJsonDocument::fromJson(row).object();
        EXPECT_EQ(line.value(u"machine"), document.value(u"machine"));
        EXPECT_EQ(line.value(u"complete"), QJsonValue(true));
        // The rows come from a scan of their own, made after the one for the whole report, so the
        // time can differ and is only checked to be there.
        EXPECT_FALSE(line.value(u"generatedAt").toString().isEmpty());
    }
    QFile givenReport(named);
    ASSERT_TRUE(givenReport.open(QIODevice::ReadOnly));
    const QJsonObject given =
        QJsonDocument::fromJson(givenReport.readAll()).object().value(u"machine").toObject();
    // A name given on the command line takes over "name" and is noted in "givenName";
    // "computerName" goes on telling what the volume itself says.
    EXPECT_EQ(given.value(u"name"), u"Empfang 2"_qs);
    EXPECT_EQ(given.value(u"givenName"), u"Empfang 2"_qs);
    EXPECT_EQ(given.value(u"computerName"), u"Annas MacBook Pro"_qs);
}

} // namespace
} // namespace archvane
