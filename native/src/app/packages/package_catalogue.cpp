/*
 * Finds a package's card or record data by walking a short table; an id without an entry gets the
 * first entry, not an error.
 */
#include "app/packages/package_catalogue.h"

namespace qv::app {

const PackageCard& package_card(FeaturePackageId id) {
    for (const auto& card : PACKAGE_CARDS)
        if (card.id == id) return card;
    return PACKAGE_CARDS.front();
}

const onboarding::FeaturePackage& feature_package(FeaturePackageId id) {
    for (const auto& info : FEATURE_PACKAGES)
        if (info.id == id) return info.package;
    return FEATURE_PACKAGES.front().package;
}

}  // namespace qv::app
