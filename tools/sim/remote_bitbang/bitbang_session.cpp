/*
 * Carries out request bytes one at a time on a borrowed chain, keeping the pin levels and the quit
 * flag between feed calls, so requests may arrive in pieces of any size.
 */
#include "bitbang_session.h"

namespace qv::sim {

std::string BitbangSession::feed(std::string_view requests) {
    std::string answers;
    for (char c : requests) {
        if (quit_) break;
        if (c >= '0' && c <= '7') {
            const int bits = c - '0';
            const bool tck = bits & 4;
            // TRST held low keeps the TAPs in reset whatever TCK does.
            if (tck && !tck_ && !trst_) chain_.clock((bits & 2) != 0, (bits & 1) != 0);
            tck_ = tck;
        } else if (c == 'R') {
            answers.push_back(chain_.tdo() ? '1' : '0');
        } else if (c >= 'r' && c <= 'u') {
            const int bits = c - 'r';
            trst_ = bits & 2;
            const bool srst = bits & 1;
            // Counts the change to asserted, not the level: 's' sent twice in a row adds one
            // reset.
            if (srst && !srst_) ++system_resets_;
            srst_ = srst;
            if (trst_) chain_.test_reset();
        } else if (c == 'Q') {
            quit_ = true;
        }
    }
    return answers;
}

}  // namespace qv::sim
