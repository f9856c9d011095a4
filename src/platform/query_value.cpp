/*
 * Percent-encodes a text through QUrl, whose ASCII output Latin-1 holds unchanged.
 */
#include "platform/query_value.h"

#include <QUrl>

namespace archvane {

QString encodeQueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace archvane
