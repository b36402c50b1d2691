#pragma once
// Runs the built `makeover --headless` with a script in a fresh temporary
// directory and reads back what it wrote: its events and its dumps.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace harness {

struct Run {
    int status = -1;                          // exit status of makeover (-1: it did not exit normally)
    std::string output;                       // its stdout and stderr
    std::string dir;                          // the run's own temporary directory (its working directory)
    std::vector<nlohmann::json> events;       // every event, in order

    std::vector<nlohmann::json> of(const std::string& type) const;
    std::vector<std::string> logs() const;
    std::vector<std::string> hostRequests() const;
    // Index of the first event matching pred after `from`, or -1.
    template <class Pred>
    long indexOf(Pred pred, long from = -1) const {
        for (long i = from + 1; i < static_cast<long>(events.size()); ++i)
            if (pred(events[static_cast<std::size_t>(i)])) return i;
        return -1;
    }
    nlohmann::json dump(const std::string& file) const;   // relative to dir
    std::string path(const std::string& file) const { return dir + "/" + file; }

    // The first node with this name in a dump's tree, depth first; null if none.
    static const nlohmann::json* find(const nlohmann::json& tree, const std::string& name);

    // Removes `dir` when the last copy of the run goes (kept when MAKEOVER_KEEP_RUNS is set).
    std::shared_ptr<void> cleanup;
};

// The node with this name in a dump's tree; throws (failing the test) when there is none.
const nlohmann::json& node(const nlohmann::json& dump, const std::string& name);

// `makeover --headless --script <dir>/script.txt --events <dir>/events.jsonl
//  --writable <dir>/writable [args...]`, run in <dir>.
Run run(const std::string& script, const std::vector<std::string>& args = {});

// The text of a file in tests/scripts.
std::string script(const std::string& name);

}  // namespace harness
