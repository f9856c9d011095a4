#pragma once

#include "model/scan_item.h"

#include <QList>
#include <QStringList>

namespace archvane {

class ResultList;
class ScanSession;

// The two demo items loaded by the launch argument "UITEST_SEED_DATA": an Intel-only and
// a native application of one vendor, which are not counterparts of each other.
QList<ScanItem> demoItems();

// With "UITEST_SEED_DATA" among the launch arguments: shows the demo items as the last
// result (not cached) and logs "ui_test_seed_loaded". With "UITEST_AUTOMATE_PROGRAM_FILTER"
// as well, then selects the first item and runs the scripted filter sequence, logging each
// step as the sidebar would. Without the argument nothing happens.
void loadDemoSeedIfRequested(const QStringList &launchArguments, ScanSession &session,
                             ResultList &results);

} // namespace archvane
