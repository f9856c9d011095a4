#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace archvane {

// The subject summary of the signer's certificate in a detached CMS SignedData (DER or
// BER). The signer is found through its signer info (issuer and serial number, or subject
// key identifier); without a match the first certificate stands in. Nothing when there is
// no certificate or its subject gives no summary; an error when the data does not parse.
Result<std::optional<QString>> cmsSignerSubjectSummary(const QByteArray &der);

} // namespace archvane
