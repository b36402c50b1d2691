#pragma once
// The files inside the host's package, through the reader object the host
// gives (GameBridge.FileReader: byte[] read(String name), null when it has
// no such file). Called on the game's thread.
#include <jni.h>

#include <memory>
#include <set>
#include <string>

#include "engine/platform/Files.h"

namespace makeover::jni {

class JniPackage : public engine::PackageReader {
public:
    // Null (logged) when the object has no such method.
    static std::shared_ptr<JniPackage> create(JNIEnv* e, jobject reader);
    ~JniPackage() override;
    JniPackage(const JniPackage&) = delete;
    JniPackage& operator=(const JniPackage&) = delete;

    // A reader that throws is described, cleared and logged, and counts as not having the file.
    std::optional<std::vector<std::uint8_t>> read(const std::string& name) override;
    // A package does not lose files while the game runs, so the ones found are remembered.
    bool has(const std::string& name) override;

private:
    JniPackage(jobject reader, jmethodID read) : reader_(reader), read_(read) {}
    jobject reader_;  // a global reference
    jmethodID read_;
    std::set<std::string> found_;
};

}  // namespace makeover::jni
