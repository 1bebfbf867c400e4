#include "platform/web_browser.h"

#include <cerrno>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::platform {

bool open_in_web_browser(const std::string& url) {
    if (!url.starts_with("https://") && !url.starts_with("http://")) return false;
    // Started twice removed, so the browser outlives nothing of ours and leaves no zombie:
    // the middle child exits at once and is reaped here.
    const pid_t middle = fork();
    if (middle < 0) return false;
    if (middle == 0) {
        setsid();
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = waitpid(middle, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    return reaped == middle && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qv::platform
