/*
 * Writes bundle folders for tests, with property lists encoded by libplist. A QVariantMap becomes
 * a tree of plist nodes, then XML or binary bytes, which go to disk through write like the other
 * file contents. Failures are reported to GoogleTest and the calls still return the builder, so a
 * chain runs to its end.
 */
#include "support/bundle_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <unistd.h>

namespace archvane::test {
namespace {

// Calls itself for lists and dictionaries. The container takes over the nodes put into it, so
// freeing the root frees the whole tree.
plist_t toPlist(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant &element : value.toList())
            plist_array_append_item(array, toPlist(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        // A named copy, because toMap returns by value and both iterators must come from the same
        // map.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), toPlist(it.value()));
        return dict;
    }
    default:
        // Marks the test as failed but does not stop it; the empty string gives the parent a node
        // to hold.
        ADD_FAILURE() << "no property-list form for " << value.typeName();
        return plist_new_string("");
    }
}

} // namespace

QByteArray encodePropertyList(const QVariantMap &values, PlistFormat format)
{
    plist_t root = toPlist(values);
    char *data = nullptr;
    uint32_t length = 0;
    if (format == PlistFormat::xml)
        plist_to_xml(root, &data, &length);
    else
        plist_to_bin(root, &data, &length);
    plist_free(root);
    // Copies by length, since the binary form can contain zero bytes. The buffer belongs to the
    // caller and is freed after the copy.
    QByteArray bytes(data, static_cast<qsizetype>(length));
    std::free(data);
    return bytes;
}

BundleBuilder::BundleBuilder(const TempDir &dir, const QString &relative)
    : m_path(dir.mkdir(relative))
{
}

QString BundleBuilder::file(const QString &relative) const
{
    return m_path + QLatin1Char('/') + relative;
}

BundleBuilder &BundleBuilder::infoPlist(const QVariantMap &values, PlistFormat format,
                                        const QString &relative)
{
    return write(relative, encodePropertyList(values, format));
}

// Missing parent folders are made first, and an existing file is replaced in full.
BundleBuilder &BundleBuilder::write(const QString &relative, const QByteArray &bytes)
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << target.toStdString();
    EXPECT_EQ(out.write(bytes), bytes.size());
    return *this;
}

BundleBuilder &BundleBuilder::copyFixture(const QString &relative, const QString &fixture)
{
    return copyFile(relative, fixturePath(fixture));
}

// Takes over the contents only, not the permissions of the source.
BundleBuilder &BundleBuilder::copyFile(const QString &relative, const QString &source)
{
    QFile in(source);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << source.toStdString();
    return write(relative, in.readAll());
}

BundleBuilder &BundleBuilder::mkdir(const QString &relative)
{
    EXPECT_TRUE(QDir().mkpath(file(relative)));
    return *this;
}

// The target is stored as given and need not exist; a relative one is resolved from the folder of
// the link. A path that already exists fails the test.
BundleBuilder &BundleBuilder::symlink(const QString &relative, const QString &target)
{
    const QString link = file(relative);
    QDir().mkpath(QFileInfo(link).absolutePath());
    // The leading :: picks the system call over this method of the same name.
    EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0)
        << link.toStdString();
    return *this;
}

} // namespace archvane::test
