// The first-run agreement: read at start-up, accepted once from its page, and the gate that
// keeps every other part of the window shut until then.
#include "app/onboarding/onboarding_controller.h"

#include "onboarding/acceptance_record.h"

namespace qv::app {

void OnboardingController::read_agreement_record(const Result<std::filesystem::path, std::string>& per_user_folder) {
    auto acceptance = onboarding::read_acceptance_at_startup(per_user_folder);
    state_.agreement_pending = acceptance.pending;
    state_.agreement_error = std::move(acceptance.error);
    state_.agreement_file = std::move(acceptance.file);
}

std::optional<std::uint64_t> OnboardingController::take_acceptance_request() {
    const auto request = acceptance_request_;
    acceptance_request_.reset();
    return request;
}

bool OnboardingController::accept_agreement(std::uint64_t now_unix_ms) {
    auto saved = onboarding::save_acceptance(state_.agreement_file, now_unix_ms);
    if (!saved.ok()) {
        state_.agreement_error = "The agreement could not be saved. Quellmar Vorn remains locked: " + saved.error();
        return false;
    }
    state_.agreement_error.reset();
    state_.agreement_pending = false;
    return true;
}

}  // namespace qv::app
