package com.makeover.host;

import java.util.ArrayList;
import java.util.List;

/** An audio class with only two of the methods, one of which throws. */
public class BareAudio {
    private static final List<String> calls = new ArrayList<>();

    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    public static synchronized void playMusic(String file, String path, boolean loop) {
        calls.add("playMusic " + file);
        throw new IllegalStateException("the host's player failed on purpose");
    }

    public static synchronized void stopMusic() {
        calls.add("stopMusic");
    }
}
