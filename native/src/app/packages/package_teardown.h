#pragma once
// What each package opens on install and closes on removal, beside its record.

#include "app/packages/packages_state.h"

namespace qv::app {

class MainApp;

// After a successful install: the window or tab the package opens at once.
void open_after_install(MainApp& app, FeaturePackageId id);
// Before the record is touched, and whatever happens to it: sessions and workers the package
// runs are closed.
void close_before_removal(MainApp& app, FeaturePackageId id);
// After the record is gone: the package's state is emptied and its tab left.
void forget_after_removal(MainApp& app, FeaturePackageId id);

}  // namespace qv::app
