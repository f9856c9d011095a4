/*
 * Turns a response into a failed check result, looking at the transport error before the HTTP
 * status; an empty return tells the caller to read the body.
 */
#include "updates/fetch_failure.h"

#include "platform/strings.h"

namespace archvane {

std::optional<UpdateCheckResult> fetchFailure(const HttpResponse &response)
{
    if (response.transportError)
        return UpdateCheckResult::failed(*response.transportError);
    // A response without a status code passes here.
    if (response.statusCode && !response.isSuccessStatus())
        return UpdateCheckResult::failed(QStringLiteral("HTTP %1").arg(*response.statusCode));
    return std::nullopt;
}

UpdateCheckResult installedVersionUnknown()
{
    return UpdateCheckResult::failed(localized("Installierte Version unbekannt"));
}

} // namespace archvane
