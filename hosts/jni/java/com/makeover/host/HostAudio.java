package com.makeover.host;

import java.util.ArrayList;
import java.util.List;

/**
 * A stand-in for the host's audio class: the static methods the game's sound
 * calls, each recording the call as one line ("playMusic bg.mp3 null true")
 * instead of playing. A real host plays file from its package when path is
 * null, else the file at path; effect ids are the game's, given at playEffect
 * and named again by stopEffect.
 */
public class HostAudio {
    private static final List<String> calls = new ArrayList<>();

    protected static synchronized void record(String call) {
        calls.add(call);
    }

    /** The calls received so far, in order. */
    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    public static synchronized void clearCalls() {
        calls.clear();
    }

    public static void playMusic(String file, String path, boolean loop) {
        record("playMusic " + file + " " + path + " " + loop);
    }

    public static void stopMusic() { record("stopMusic"); }
    public static void pauseMusic() { record("pauseMusic"); }
    public static void resumeMusic() { record("resumeMusic"); }

    /** From 0 to 1. */
    public static void setMusicVolume(float volume) {
        record("setMusicVolume " + volume);
    }

    public static void playEffect(int id, String file, String path, boolean loop, float pitch, float pan,
                                  float gain) {
        record("playEffect " + id + " " + file + " " + path + " " + loop + " " + pitch + " " + pan + " " + gain);
    }

    public static void stopEffect(int id) { record("stopEffect " + id); }
    public static void stopAllEffects() { record("stopAllEffects"); }
    public static void pauseAllEffects() { record("pauseAllEffects"); }
    public static void resumeAllEffects() { record("resumeAllEffects"); }

    /** From 0 to 1. */
    public static void setEffectsVolume(float volume) {
        record("setEffectsVolume " + volume);
    }
}
