/*
 * Decides which progress reports go to send_, and asks for a repaint only after one was delivered.
 */
#include "updater/progress_reporter.h"

namespace qv::updater {

void ProgressReporter::report(const DownloadProgress& progress) {
    bool wait = false;
    if (last_finished_ != progress.finished) {
        wait = true;
    } else {
        const bool grown = progress.downloaded >= last_count_ && progress.downloaded - last_count_ >= kProgressStep;
        const bool at_total = progress.total && progress.downloaded == *progress.total;
        if (progress.downloaded != 0 && !at_total && !grown) return;
    }
    last_finished_ = progress.finished;
    // Moves on even if the report is then dropped, so the next step counts from here.
    last_count_ = progress.downloaded;
    if (send_(progress, wait) && repaint_) repaint_();
}

}  // namespace qv::updater
