/*
 * The first change to a variable records its earlier value, and the destructor writes the records
 * back, so a guard must outlive the code that reads the changed environment.
 */
#pragma once
// Sets or removes environment variables for one test and restores them afterwards.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

class EnvGuard {
public:
    EnvGuard& set(const std::string& name, const std::string& value) {
        remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
        return *this;
    }
    EnvGuard& unset(const std::string& name) {
        remember(name);
        ::unsetenv(name.c_str());
        return *this;
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    void remember(const std::string& name) {
        // Only the first value counts: after set("A", "1") and set("A", "2") the record still
        // holds A from before the guard.
        if (saved_.count(name)) return;
        const char* old = std::getenv(name.c_str());
        // nullopt marks a variable that did not exist, so the destructor removes it instead of
        // leaving it empty.
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> saved_;
};
