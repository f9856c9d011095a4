#pragma once

#include "model/update_check_result.h"
#include "platform/http_client.h"

#include <optional>

namespace archvane {

// A fetch whose answer is not to be read: failed with the transport's reason, or with
// "HTTP <code>" for a status outside 200 to 299. Nothing when the body is the answer.
std::optional<UpdateCheckResult> fetchFailure(const HttpResponse &response);

// An installed copy without a version cannot be compared with anything.
UpdateCheckResult installedVersionUnknown();

} // namespace archvane
