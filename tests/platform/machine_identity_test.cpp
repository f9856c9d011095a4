/*
 * Checks which name and which key a MachineIdentity derives from the fields that are known, using
 * a table of hand-made identities. Where __APPLE__ is not defined, it also probes the running
 * system and compares the result with /etc/machine-id.
 */
#include "platform/machine_identity.h"

#include "support/qt_printers.h"

#include <QFile>

#include <gtest/gtest.h>

namespace archvane {
namespace {

// Sets just the three names; std::nullopt leaves one unknown, and tests add UUID, machine id or
// given name afterwards.
MachineIdentity named(std::optional<QString> computer, std::optional<QString> host,
                      std::optional<QString> local)
{
    MachineIdentity identity;
    identity.computerName = std::move(computer);
    identity.hostName = std::move(host);
    identity.localHostName = std::move(local);
    return identity;
}

TEST(MachineIdentity, NameAndKeyFollowWhatIsKnown)
{
    MachineIdentity withUuid = named(u"Büro"_qs, u"buero"_qs, u"Buero"_qs);
    withUuid.hardwareUUID = u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"_qs;
    withUuid.givenName = u"Empfang"_qs;
    MachineIdentity sameUuid = named(u"Anders"_qs, std::nullopt, std::nullopt);
    // The same UUID as above in capitals; both must give the capital form as key, even though the
    // other fields differ.
    sameUuid.hardwareUUID = u"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"_qs;
    MachineIdentity noMac = named(std::nullopt, u"build-7"_qs, std::nullopt);
    noMac.machineId = u"3d1219c7c4c5404aaa1f6d2a48adfda4"_qs;
    MachineIdentity given = named(u"MacBook Pro"_qs, std::nullopt, u"MacBook-Pro"_qs);
    given.givenName = u"Labor 3"_qs;

    // Without an id or given name, the key joins computer, host and local name in lower case, each
    // ended by a newline. A missing name keeps its empty line: "MacBook Pro", none,
    // "MacBook-Pro-2" gives "macbook pro\n\nmacbook-pro-2\n", so a name cannot pass for one in
    // another position.
    struct Case {
        const char *what;
        MachineIdentity identity;
        QString name;
        QString key;
    } cases[] = {
        {"a given name is shown; the hardware UUID tells it apart", withUuid, u"Empfang"_qs,
         u"uuid:0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"_qs},
        {"the same UUID in other letters is the same machine", sameUuid, u"Anders"_qs,
         u"uuid:0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"_qs},
        {"a system that is no Mac: its machine id", noMac, u"build-7"_qs,
         u"machine-id:3d1219c7c4c5404aaa1f6d2a48adfda4"_qs},
        {"a volume with a given name", given, u"Labor 3"_qs, u"name:labor 3"_qs},
        {"a volume: all its names count",
         named(u"MacBook Pro"_qs, std::nullopt, u"MacBook-Pro-2"_qs), u"MacBook Pro"_qs,
         u"names:macbook pro\n\nmacbook-pro-2\n"_qs},
        {"only a Bonjour name", named(std::nullopt, std::nullopt, u"Mini"_qs), u"Mini"_qs,
         u"names:\n\nmini\n"_qs},
        {"empty names are none", named(u""_qs, std::nullopt, std::nullopt), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.identity.name(), c.name);
        EXPECT_EQ(c.identity.key(), c.key);
    }
}

#ifndef __APPLE__
TEST(MachineIdentity, ThisMachineIsNamedByItsMachineIdAndHostName)
{
    const MachineIdentity identity = thisMachineIdentity();
    EXPECT_FALSE(identity.hostName.value_or(QString()).isEmpty());
    QFile file(u"/etc/machine-id"_qs);
    // Where the file cannot be opened, the machine id goes unchecked. Trimming drops the file's
    // line end before comparing.
    if (file.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(identity.machineId, QString::fromLatin1(file.readAll()).trimmed().toLower());
    }
    EXPECT_FALSE(identity.hardwareUUID);
    EXPECT_EQ(identity, thisMachineIdentity()) << "the same on every probe";
}
#endif

} // namespace
} // namespace archvane
