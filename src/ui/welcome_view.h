#pragma once

#include "platform/network_monitor.h"
#include "settings/fixed_links.h"
#include "settings/maker_catalogue.h"
#include "ui/toolkit/link_button.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;

namespace archvane {

class AppIconView;

// What the welcome sheet reaches outside itself; tests point it at a local server and
// a monitor they control.
struct WelcomeServices {
    QUrl makerSite;
    UrlOpener openUrl = desktopUrlOpener();
    std::function<std::unique_ptr<NetworkMonitor>()> makeMonitor = [] {
        return std::make_unique<NetworkMonitor>();
    };
    static WelcomeServices standard();
};

// The sheet shown at every start: why the application exists, what it does, the maker and
// the maker's other applications (only while online). 520 × 700; "Los geht's" (also the
// Return key) closes it. Each sheet has its own network monitor, started when shown and
// stopped when it leaves the screen, and fetches the catalogue each time it is shown.
class WelcomeView : public QDialog {
    Q_OBJECT
public:
    explicit WelcomeView(WelcomeServices services = WelcomeServices::standard(),
                         QWidget *parent = nullptr);
    ~WelcomeView() override;

    const QList<QuillmereApp> &apps() const { return m_apps; }
    NetworkMonitor *network() const { return m_network.get(); }
    QWidget *appList() const { return m_appList; }
    // The rows of the app list, in list order; made when the list is first shown.
    QList<LinkButton *> appRows() const { return m_appRows; }
    LinkButton *moreAppsLink() const { return m_moreApps; }

Q_SIGNALS:
    // The catalogue fetch of this opening has finished and `apps` holds its result.
    void appsChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setApps(const QList<QuillmereApp> &apps);
    void showAppList();
    void buildAppRows();
    QUrl entryUrl(const QuillmereApp &app) const;

    WelcomeServices m_services;
    FixedLinks m_links;
    std::unique_ptr<NetworkMonitor> m_network;
    QList<QuillmereApp> m_apps;
    bool m_fetched = false;
    QWidget *m_appList;
    QLayout *m_appRowsLayout;
    QList<LinkButton *> m_appRows;
    LinkButton *m_moreApps;
    QPushButton *m_startButton;
};

} // namespace archvane
