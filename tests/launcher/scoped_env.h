// Sets environment variables for one test and puts the old values back afterwards.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Each change first records the variable's current state, and the destructor replays those records
// from newest to oldest, so a name changed twice ends at the value it had before the first change.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second.first) {
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }
    void set(const std::string& name, const std::string& value) {
        remember(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name) {
        remember(name);
        unsetenv(name.c_str());
    }

private:
    void remember(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        // The flag keeps an unset variable apart from one set to an empty string: the first is
        // removed again on restore, the second is set to "".
        saved.push_back({name, {value != nullptr, value ? std::string(value) : std::string()}});
    }
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

}  // namespace testing_support
