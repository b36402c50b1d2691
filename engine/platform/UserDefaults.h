#pragma once
// Integer and float user defaults in "defaults.json" in the writable
// directory. A flush writes a new file beside the old one and renames it into
// place; a damaged file is logged, kept aside, and read as empty.
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace engine {

class UserDefaults {
public:
    using Value = std::variant<int, float>;

    static UserDefaults& instance();

    void load();                 // from the writable directory, replacing what is held
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    bool flush();                // false when the file could not be written (logged)
    const std::map<std::string, Value>& values() const { return values_; }
    void clear();                // forgets what is held (not the file)

    std::function<void(const std::string& key, const Value& value)> onWrite;
    std::function<void()> onFlush;

private:
    std::map<std::string, Value> values_;
};

}  // namespace engine
