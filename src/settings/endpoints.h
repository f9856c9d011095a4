#pragma once

#include "platform/result.h"

#include <QStringList>
#include <QUrl>

namespace archvane {

// The web endpoints the programs talk to. Each is read from the user settings (keys
// "storeLookupEndpoint" and "makerSite") with a built-in default, and can be overridden
// for one run by a command-line option, so tests point them at a local server.
struct Endpoints {
    QUrl storeLookup; // the lookup service's root; requests go to its path /lookup
    QUrl makerSite;   // the root of the maker's web site (catalogue and fixed links)
};

Endpoints defaultEndpoints();
// The override of this run, else the setting, else the default. Callable from any thread.
Endpoints currentEndpoints();

// Takes "--store-endpoint URL" and "--maker-site URL" out of the arguments and makes them
// the override of this run; returns the remaining arguments. A missing value or a text
// that is not an absolute http(s) URL is an error.
Result<QStringList> takeEndpointOptions(const QStringList &arguments);

// The usage lines of the two options, for the programs' help texts.
QString endpointOptionsUsage();

} // namespace archvane
