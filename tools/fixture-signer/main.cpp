// archvane-fixture-sign: gives a linker-built Mach-O file a code signature made with
// a throw-away certificate chain, so tests and sample volumes have real signed files.

#include "fixture_signer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace archvane::fixturesign;

namespace {

// Adjacent literals join into one string, so each printed line needs its own \n; the last
// --common-name example spans two literals and still prints as one line.
constexpr const char *kDescription =
    "Signs a linker-built Mach-O file (thin, or every slice of a universal file) with a code\n"
    "directory and a detached CMS SignedData made from a fresh root CA -> intermediate CA ->\n"
    "leaf (code signing) chain. The signature is laid out as slots 0 (code directory),\n"
    "2 (empty requirements) and 0x10000 (CMS in a blob wrapper). The input must carry\n"
    "LC_CODE_SIGNATURE (ld64.lld does for arm64; x86_64 needs -adhoc_codesign).\n"
    "\n"
    "Leaf subject: --common-name gives UID=<team>, CN=<text>, OU=<team>, C=US (team parts\n"
    "only with --team); --subject gives the attributes one by one, e.g.\n"
    "  --subject \"/OU=TEAMID1234/O=Example Org/C=US\"   (a subject without common name)\n"
    "Attribute types are OpenSSL short names: CN, OU, O, C, L, ST, UID, emailAddress,\n"
    "description, ...\n"
    "\n"
    "Examples:\n"
    "  archvane-fixture-sign --input a --output b --identifier com.example.editor \\\n"
    "      --team TEAMID1234 --common-name \"Developer ID Application: Example Corp "
    "(TEAMID1234)\"\n"
    "  archvane-fixture-sign --input a --output b --identifier tool --adhoc --version 0x20100";

// Base 0 lets the prefix choose the base: 0x20100 and 131328 give the same number, while a leading
// zero means octal, so 010 gives 8. Empty text, other characters or a value beyond 32 bits give
// nullopt, which main reports before it opens a file.
std::optional<quint32> parseNumber(const QString &text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 0);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

// Splits at slashes and keeps the order given, which becomes the order in the certificate:
// /OU=A/O=B gives (OU, A), (O, B). There is no escape for a slash, so /CN=a/b fails at the part
// "b". Doubled or trailing slashes are skipped, and "/" alone gives an empty list rather than
// nullopt.
std::optional<QList<SubjectAttribute>> parseSubject(const QString &text)
{
    if (!text.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QList<SubjectAttribute> attributes;
    for (const QString &part : text.mid(1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // -1 is a part without an equals sign, 0 one without a type. Only the first sign splits,
        // so CN=a=b has the value "a=b", and CN= has an empty value.
        if (equals <= 0)
            return std::nullopt;
        attributes.append({part.left(equals), part.mid(equals + 1)});
    }
    return attributes;
}

int fail(const QString &message)
{
    // The message is passed as an argument, not as the format, so a percent sign in a file name
    // prints as it is.
    std::fprintf(stderr, "archvane-fixture-sign: %s\n", qPrintable(message));
    return 1;
}

} // namespace

// Checks the options, reads the input, signs in memory and only then writes. A failure up to and
// including the signing step therefore leaves existing files at the output paths untouched.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // Latin-1 decoding takes one byte as one character, so the description has to stay plain ASCII
    // to print correctly from a UTF-8 source.
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addHelpOption();
    const QCommandLineOption input(u"input"_qs, u"Mach-O file to sign."_qs, u"file"_qs);
    const QCommandLineOption output(u"output"_qs, u"Where the signed file goes."_qs, u"file"_qs);
    const QCommandLineOption identifier(u"identifier"_qs, u"Code-directory identifier."_qs,
                                        u"id"_qs);
    const QCommandLineOption team(u"team"_qs, u"Team identifier (code directory, leaf UID/OU)."_qs,
                                  u"id"_qs);
    const QCommandLineOption version(u"version"_qs,
                                     u"Code-directory version (default 0x20400; below 0x20200 "
                                     "there is no team field)."_qs,
                                     u"number"_qs, u"0x20400"_qs);
    const QCommandLineOption flags(u"flags"_qs, u"Code-directory flags (default 0)."_qs,
                                   u"number"_qs, u"0"_qs);
    const QCommandLineOption adHoc(u"adhoc"_qs, u"Ad-hoc signature: flag 0x2, empty requirements, "
                                                "empty CMS wrapper, no certificates."_qs);
    const QCommandLineOption commonName(u"common-name"_qs, u"Leaf common name."_qs, u"text"_qs);
    const QCommandLineOption subject(u"subject"_qs, u"Leaf subject as /TYPE=value/..."_qs,
                                     u"spec"_qs);
    const QCommandLineOption email(
        u"email"_qs, u"Leaf subject alternative e-mail name (repeatable)."_qs, u"address"_qs);
    const QCommandLineOption dns(u"dns"_qs, u"Leaf subject alternative DNS name (repeatable)."_qs,
                                 u"name"_qs);
    const QCommandLineOption keyId(
        u"signer-key-id"_qs,
        u"Name the signer by subject key identifier, not issuer and serial."_qs);
    const QCommandLineOption omitLeaf(
        u"omit-leaf"_qs, u"Leave the leaf out of the certificate set (CA certificates only)."_qs);
    const QCommandLineOption arch(u"arch"_qs,
                                  u"Sign only this slice of a universal file "
                                  "(arm64, arm64e, x86_64, i386, ...)."_qs,
                                  u"name"_qs);
    const QCommandLineOption cmsOutput(u"cms-output"_qs, u"Also write the CMS DER to this file."_qs,
                                       u"file"_qs);
    // isSet() and value() below find an option through this registration, so a new option must be
    // added to the list as well as declared.
    parser.addOptions({input, output, identifier, team, version, flags, adHoc, commonName, subject,
                       email, dns, keyId, omitLeaf, arch, cmsOutput});
    // Ends the program itself for --help and for unknown options or missing values; the code below
    // sees only a command line that parsed.
    parser.process(app);

    if (!parser.isSet(input) || !parser.isSet(output) || !parser.isSet(identifier))
        return fail(u"--input, --output and --identifier are required (see --help)"_qs);
    SignOptions options;
    options.identifier = parser.value(identifier);
    if (parser.isSet(team))
        options.team = parser.value(team);
    // value() falls back to the defaults declared with the options, so these strings and not the
    // initialisers in SignOptions decide what an omitted --version or --flags means.
    const auto versionValue = parseNumber(parser.value(version));
    const auto flagsValue = parseNumber(parser.value(flags));
    if (!versionValue || !flagsValue)
        return fail(u"--version and --flags take numbers (0x… for hexadecimal)"_qs);
    options.version = *versionValue;
    options.flags = *flagsValue;
    options.adHoc = parser.isSet(adHoc);
    if (parser.isSet(arch))
        options.arch = parser.value(arch);
    options.cms.signerByKeyId = parser.isSet(keyId);
    options.cms.omitLeaf = parser.isSet(omitLeaf);
    // --subject wins over --common-name and is taken as it stands: --team then still sets
    // options.team but adds no UID or OU to the leaf.
    if (parser.isSet(subject)) {
        const auto attributes = parseSubject(parser.value(subject));
        if (!attributes)
            return fail(u"--subject takes /TYPE=value/TYPE=value"_qs);
        options.leaf.subject = *attributes;
    } else if (parser.isSet(commonName)) {
        // The order of these appends is the order in the certificate. With team T and name N the
        // subject is UID=T, CN=N, OU=T, C=US; without a team it is CN=N, C=US.
        if (options.team)
            options.leaf.subject.append({u"UID"_qs, *options.team});
        options.leaf.subject.append({u"CN"_qs, parser.value(commonName)});
        if (options.team)
            options.leaf.subject.append({u"OU"_qs, *options.team});
        options.leaf.subject.append({u"C"_qs, u"US"_qs});
    } else if (!options.adHoc) {
        return fail(
            u"a certificate signature needs --common-name or --subject (or use --adhoc)"_qs);
    }
    options.leaf.emailAltNames = parser.values(email);
    options.leaf.dnsAltNames = parser.values(dns);

    QFile in(parser.value(input));
    if (!in.open(QIODevice::ReadOnly))
        return fail(parser.value(input) + u": "_qs + in.errorString());
    // The whole input is in memory before the output is opened with truncation, so both options
    // may name the same file.
    const auto result = signMachO(in.readAll(), options);
    if (!result)
        return fail(result.error().message);
    // False when the file cannot be opened or write() accepts fewer bytes than given. Empty data
    // counts as success and leaves an empty file.
    const auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               out.write(bytes) == bytes.size();
    };
    if (!writeFile(parser.value(output), result->bytes))
        return fail(parser.value(output) + u": cannot write"_qs);
    // An ad-hoc signature has empty CMS bytes, so this then writes an empty file. The signed file
    // is already in place if this step fails.
    if (parser.isSet(cmsOutput) && !writeFile(parser.value(cmsOutput), result->cms))
        return fail(parser.value(cmsOutput) + u": cannot write"_qs);
    // On Unix a file newly created by QFile has no execute bits, so the input's permissions are
    // copied to keep a signed program runnable. This comes after writing because a read-only input
    // would otherwise make the output read-only too early.
    QFile::setPermissions(parser.value(output), in.permissions());
    return 0;
}
