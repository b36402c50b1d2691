/*
 * Reads files by calling a Java object's read(String) and copying the byte array into a vector.
 * create() resolves the method once and pins the object with a global reference, which the
 * destructor passes to releaseGlobal. Names read successfully go into found_, so has() can answer
 * for them without asking Java again.
 */
#include "JniPackage.h"

#include "JniHost.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace makeover::jni {

std::shared_ptr<JniPackage> JniPackage::create(JNIEnv* e, jobject reader) {
    if (!reader) return nullptr;
    jclass klass = e->GetObjectClass(reader);
    jmethodID read = klass ? e->GetMethodID(klass, "read", "(Ljava/lang/String;)[B") : nullptr;
    if (klass) e->DeleteLocalRef(klass);
    if (!read) {
        e->ExceptionClear();
        engine::logText("host bridge: the file reader has no method byte[] read(String); not used");
        return nullptr;
    }
    // The reference passed in ends with the native call that brought it; the global one also keeps
    // the reader's class loaded, and with it the method id valid.
    jobject global = e->NewGlobalRef(reader);
    if (!global) return nullptr;
    return std::shared_ptr<JniPackage>(new JniPackage(global, read));
}

JniPackage::~JniPackage() {
    releaseGlobal(reader_);
}

std::optional<std::vector<std::uint8_t>> JniPackage::read(const std::string& name) {
    JNIEnv* e = env();
    if (!e) return std::nullopt;
    clearPending(e);
    jstring jname = e->NewStringUTF(name.c_str());
    if (!jname) {
        clearPending(e);
        return std::nullopt;
    }
    auto bytes = static_cast<jbyteArray>(e->CallObjectMethod(reader_, read_, jname));
    e->DeleteLocalRef(jname);
    // Checked before the result, which means nothing after a throw.
    if (std::string thrown = takePending(e); !thrown.empty()) {
        engine::log("host bridge: the file reader threw on %s (%s); taken as not in the package", name.c_str(),
                    thrown.c_str());
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    const auto length = static_cast<std::uintmax_t>(e->GetArrayLength(bytes));
    if (length > engine::Files::kMaxFileBytes) {  // the bound of a file on disk holds here too
        e->DeleteLocalRef(bytes);
        engine::log("host bridge: the package's %s is larger than %ju bytes; not read", name.c_str(),
                    engine::Files::kMaxFileBytes);
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
    // An empty file gives an empty vector, not nullopt, so has() still counts it as present.
    if (!out.empty())
        e->GetByteArrayRegion(bytes, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(out.data()));
    e->DeleteLocalRef(bytes);
    found_.insert(name);
    return out;
}

bool JniPackage::has(const std::string& name) {
    // An unknown name costs a full read, and a missing one is asked for again each time.
    return found_.count(name) != 0 || read(name).has_value();
}

}  // namespace makeover::jni
