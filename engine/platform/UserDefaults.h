#pragma once
// Integer and float user defaults in "defaults.json" in the writable
// directory. A flush writes a new file beside the old one and renames it into
// place. A file read whole that is not one JSON object is damaged: logged,
// kept aside under a name of its own, and read as empty. A file that cannot
// be read (a disk error, something not a regular file in its place) stays
// where it is: the run starts with the defaults and does not save over it.
// Values the store does not read (strings, flags, lists, numbers no int or
// float holds) and the stored text of every number are kept and written back
// as they were until the game sets that key; a key whose text JSON cannot
// carry (a lone surrogate) is dropped alone, with a log line. A flush that
// would write the text the file already holds, as this process read or wrote
// it, writes nothing: the file on disk is already that save.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class UserDefaults {
public:
    using Value = std::variant<int, float>;

    // A larger store, or one nested deeper, is not a store this game wrote:
    // it is kept aside as a damaged one.
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    static UserDefaults& instance();

    // From the writable directory, replacing what is held; first removes what
    // an interrupted flush of a process no longer running left behind.
    void load();
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    bool flush();  // false when the file could not be written, or was not read at the load (logged)
    const std::map<std::string, Value>& values() const { return values_; }
    // Every key the file held that the game has not set since, with its value
    // as JSON text exactly as it will be written back.
    const std::map<std::string, std::string>& stored() const { return stored_; }
    void clear();  // forgets what is held and what the load could not read (not the file)

    std::function<void(const std::string& key, const Value& value)> onWrite;
    std::function<void()> onFlush;

private:
    std::map<std::string, Value> values_;
    std::map<std::string, std::string> stored_;
    std::string unread_;  // why the load could not read the file; "" when it could
    // Which file the store is (device, inode, size, modification time), and
    // its text, as this process last read or wrote it.
    struct FileStamp {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, seconds = 0, nanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    std::optional<FileStamp> savedFile_;
    std::string savedText_;
};

}  // namespace engine
