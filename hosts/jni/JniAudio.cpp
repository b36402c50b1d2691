/*
 * Forwards the engine's music and effect calls to static void methods of a Java class whose path
 * can change at run time. Each playback method packs its arguments into jvalues and goes through
 * call(), which finds the class and the method ID, makes the call, then clears and logs whatever
 * Java threw. The two that name a file pass through callWithFile() first, which makes and frees
 * the Java strings. With no VM, class or method the sound is dropped, and the engine gets no error
 * back.
 */
#include "JniAudio.h"

#include "JniHost.h"
#include "engine/core/Log.h"

namespace makeover::jni {
namespace {

ClassSetting g_audioClass("MAKEOVER_AUDIO_CLASS", "com/makeover/host/HostAudio");

jvalue boolean(bool b) {
    jvalue v;
    v.z = b ? JNI_TRUE : JNI_FALSE;
    return v;
}
jvalue number(float f) {
    jvalue v;
    v.f = f;
    return v;
}
jvalue number(int i) {
    jvalue v;
    v.i = i;
    return v;
}

}  // namespace

std::string audioClass() {
    return g_audioClass.get();
}

void setAudioClass(std::string classPath) {
    g_audioClass.set(std::move(classPath));
}

JniAudio::~JniAudio() {
    releaseGlobal(class_);
}

jclass JniAudio::audioClassRef(JNIEnv* e) {
    const std::string path = audioClass();
    // The path is compared on every call, so a new setAudioClass() takes effect at the next sound.
    // looked_ tells a failed lookup from none yet: a missing class is not searched for again until
    // the path changes.
    if (looked_ && path == classPath_) return class_;
    if (class_) e->DeleteGlobalRef(class_);
    class_ = nullptr;
    // Method IDs belong to the class they were found in, so they are dropped along with it.
    methods_.clear();
    classPath_ = path;
    looked_ = true;
    jclass local = e->FindClass(path.c_str());
    if (!local) {
        e->ExceptionClear();  // the NoClassDefFoundError is the expected answer here
        engine::logOnce("audio class " + path,
                        "host audio: no audio class " + path + "; its calls are dropped");
        return nullptr;
    }
    // FindClass gives a local reference, which ends with the current native call; the cached one
    // must outlive it.
    class_ = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    return class_;
}

void JniAudio::call(const char* method, const char* signature, const jvalue* args) {
    JNIEnv* e = env();
    if (!e) {
        engine::logOnce("audio without a VM", "host audio: no Java VM; sound calls dropped");
        return;
    }
    clearPending(e);  // a call never starts with someone else's exception pending
    jclass klass = audioClassRef(e);
    if (!klass) return;
    // The key is the name alone, so each name must keep to one signature: a second overload would
    // get the first one's ID.
    auto it = methods_.find(method);
    if (it == methods_.end()) {
        jmethodID id = e->GetStaticMethodID(klass, method, signature);
        if (!id) {
            e->ExceptionClear();  // NoSuchMethodError
            engine::logOnce("audio method " + classPath_ + "." + method + signature,
                            "host audio: " + classPath_ + " has no static method " + method + signature +
                                "; those calls are dropped");
        }
        // A null ID is stored too, so a missing method is looked up once per class.
        it = methods_.emplace(method, id).first;
    }
    if (!it->second) return;
    const jvalue none[1] = {};
    e->CallStaticVoidMethodA(klass, it->second, args ? args : none);
    if (std::string thrown = takePending(e); !thrown.empty())
        engine::log("host audio: %s.%s threw %s; cleared", classPath_.c_str(), method, thrown.c_str());
}

// `args[fileAt]` and the one after it become the file's name and its path (null in the package).
void JniAudio::callWithFile(const char* method, const char* signature, const std::string& file,
                            const std::string& path, jvalue* args, int fileAt) {
    JNIEnv* e = env();
    if (!e) {
        call(method, signature, args);  // logs the missing VM
        return;
    }
    jstring jfile = e->NewStringUTF(file.c_str());
    jstring jpath = path.empty() ? nullptr : e->NewStringUTF(path.c_str());
    if (!jfile || (!path.empty() && !jpath)) {
        clearPending(e);
        engine::log("host audio: out of memory for %s; dropped", file.c_str());
    } else {
        args[fileAt].l = jfile;
        args[fileAt + 1].l = jpath;
        call(method, signature, args);
    }
    // Freed here because a long-lived native thread may have no return to Java that would free
    // them.
    if (jfile) e->DeleteLocalRef(jfile);
    if (jpath) e->DeleteLocalRef(jpath);
}

void JniAudio::playMusicFile(const std::string& file, const std::string& path, bool loop) {
    jvalue args[3] = {{}, {}, boolean(loop)};
    callWithFile("playMusic", "(Ljava/lang/String;Ljava/lang/String;Z)V", file, path, args, 0);
}

void JniAudio::stopMusic() {
    call("stopMusic", "()V");
}
void JniAudio::pauseMusic() {
    call("pauseMusic", "()V");
}
void JniAudio::resumeMusic() {
    call("resumeMusic", "()V");
}

void JniAudio::setMusicVolume(float volume) {
    const jvalue args[1] = {number(volume)};
    call("setMusicVolume", "(F)V", args);
}

void JniAudio::playEffectFile(int id, const std::string& file, const std::string& path, bool loop,
                              float pitch, float pan, float gain) {
    // Slots follow the signature: the id is in 0, so fileAt is 1 and the strings fill 1 and 2.
    jvalue args[7] = {number(id), {}, {}, boolean(loop), number(pitch), number(pan), number(gain)};
    callWithFile("playEffect", "(ILjava/lang/String;Ljava/lang/String;ZFFF)V", file, path, args, 1);
}

void JniAudio::stopEffect(int id) {
    const jvalue args[1] = {number(id)};
    call("stopEffect", "(I)V", args);
}
void JniAudio::stopAllEffects() {
    call("stopAllEffects", "()V");
}
void JniAudio::pauseAllEffects() {
    call("pauseAllEffects", "()V");
}
void JniAudio::resumeAllEffects() {
    call("resumeAllEffects", "()V");
}

void JniAudio::setEffectsVolume(float volume) {
    const jvalue args[1] = {number(volume)};
    call("setEffectsVolume", "(F)V", args);
}

}  // namespace makeover::jni
