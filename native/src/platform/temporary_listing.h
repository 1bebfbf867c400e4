#pragma once
// The half-written files a run has open (an AtomicFile's temporary beside its target), listed in
// the run's private folder. Should the run be killed, the sweep that clears its private folder
// also clears what it left in the user's folders, where no later run would look.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace qv::platform {

// One temporary's entry in the list; removed with the object.
class TemporaryListing {
public:
    TemporaryListing() = default;
    explicit TemporaryListing(std::filesystem::path entry) : entry_(std::move(entry)) {}
    TemporaryListing(TemporaryListing&& other) noexcept : entry_(std::exchange(other.entry_, {})) {}
    TemporaryListing& operator=(TemporaryListing&& other) noexcept;
    TemporaryListing(const TemporaryListing&) = delete;
    TemporaryListing& operator=(const TemporaryListing&) = delete;
    ~TemporaryListing() { remove(); }

    // Once the temporary has been renamed over its target or removed.
    void remove();

private:
    std::filesystem::path entry_;
};

// Lists `temporary` in this run's private folder, when the run has one (the program makes it at
// start; a tool that has none lists nothing).
TemporaryListing list_temporary(const std::filesystem::path& temporary);

// Removes the temporaries that the private folder of the gone run `owner_pid` lists: only regular
// files of this user, named as that run names them (".<name>.writing-<pid>-...") and held by
// nobody. The sweep calls it once it has taken the folder. Returns how many went.
std::size_t remove_listed_temporaries(const std::filesystem::path& private_folder, std::uint64_t owner_pid);

}  // namespace qv::platform
