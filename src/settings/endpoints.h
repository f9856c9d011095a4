#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QUrl>

#include <optional>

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

// Makes the given endpoints the override of the rest of this run; one not given keeps
// its override.
void overrideEndpoints(const std::optional<QUrl> &storeLookup,
                       const std::optional<QUrl> &makerSite);

// "--store-endpoint URL" and "--maker-site URL", the options with which both programs
// point the endpoints elsewhere for one run.
class EndpointOptions {
public:
    EndpointOptions();

    void addTo(QCommandLineParser &parser) const;
    // Takes the values after parsing and makes them the override of this run. A value that
    // is not an absolute http(s) URL is a usage error, and then nothing is overridden. The
    // message of a usage error, or nothing.
    std::optional<QString> read(const QCommandLineParser &parser) const;
    // The help of each option for a usage text written without a parser: its description
    // from `column` on, broken at words so that no line is wider than `width` cells.
    QString usage(int column, int width) const;

private:
    QCommandLineOption m_store;
    QCommandLineOption m_maker;
};

} // namespace archvane
