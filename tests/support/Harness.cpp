/*
 * Writes a script into a new temporary directory, runs the program there through the shell and
 * waits for it to end, then loads its exit status, output and events into a Run. The query methods
 * filter those loaded events, while dump files are read from disk on each call. Dumps must
 * therefore be read while a copy of the Run still keeps the directory alive.
 */
#include "Harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace harness {
namespace {

// A single quote can't be escaped inside shell single quotes, so each one closes the string, adds
// an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char ch : s) {
        if (ch == '\'') out += "'\\''";
        else out += ch;
    }
    return out + "'";
}

// A file that can't be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string makeTempDir() {
    std::string templ = (fs::temp_directory_path() / "makeover-run-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return buf.data();
}

}  // namespace

std::vector<nlohmann::json> Run::of(const std::string& type) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events)
        if (e.value("type", "") == type) out.push_back(e);
    return out;
}

std::vector<std::string> Run::logs() const {
    std::vector<std::string> out;
    for (const auto& e : of("log")) out.push_back(e.value("text", ""));
    return out;
}

std::vector<std::string> Run::hostRequests() const {
    std::vector<std::string> out;
    for (const auto& e : of("host")) out.push_back(e.value("method", ""));
    return out;
}

nlohmann::json Run::dump(const std::string& file) const {
    std::string text = readFile(path(file));
    // A missing or empty dump gives null; malformed JSON gives a discarded value instead of
    // throwing.
    if (text.empty()) return nullptr;
    return nlohmann::json::parse(text, nullptr, false);
}

const nlohmann::json* Run::find(const nlohmann::json& tree, const std::string& name) {
    if (!tree.is_object()) return nullptr;
    if (tree.value("name", "") == name) return &tree;
    auto it = tree.find("children");
    if (it == tree.end() || !it->is_array()) return nullptr;
    for (const auto& child : *it)
        if (const auto* hit = find(child, name)) return hit;
    return nullptr;
}

// The reference points into dump, which must outlive it.
const nlohmann::json& node(const nlohmann::json& dump, const std::string& name) {
    const nlohmann::json* hit = Run::find(dump.at("tree"), name);
    if (!hit) throw std::runtime_error("no node " + name + " in the dump");
    return *hit;
}

Run run(const std::string& scriptText, const std::vector<std::string>& args) {
    Run r;
    r.dir = makeTempDir();
    if (!std::getenv("MAKEOVER_KEEP_RUNS")) {
        // The deleter runs even though the held pointer is null. It captures its own copy of the
        // path and ignores removal errors.
        r.cleanup = std::shared_ptr<void>(nullptr, [dir = r.dir](void*) {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
    }
    {
        // The scope closes and flushes the script before the child reads it.
        std::ofstream out(r.path("script.txt"));
        out << scriptText;
    }
    std::string cmd = "cd " + quote(r.dir) + " && " MAKEOVER_LAUNCHER + quote(MAKEOVER_BINARY) + " --headless --script script.txt" +
                      " --events events.jsonl --writable " + quote(r.path("writable"));
    for (const auto& a : args) {
        cmd += ' ';
        cmd += quote(a);
    }
    cmd += " > output.txt 2>&1";
    int raw = std::system(cmd.c_str());
    r.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
    r.output = readFile(r.path("output.txt"));
    std::ifstream ev(r.path("events.jsonl"));
    for (std::string line; std::getline(ev, line);) {
        if (line.empty()) continue;
        // Lines that don't parse, such as a last one cut short, are skipped.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) r.events.push_back(std::move(j));
    }
    return r;
}

std::string script(const std::string& name) { return readFile(std::string(MAKEOVER_SCRIPTS) + "/" + name); }

}  // namespace harness
