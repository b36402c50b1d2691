package com.makeover.host;

import java.util.ArrayList;
import java.util.List;

/** A host activity without most of the game's methods: it has only showFullAd and the notification. */
public class BareActivity {
    private static final List<String> calls = new ArrayList<>();

    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    /** Bound by the library when this class becomes the host class. */
    public static native void BannerAdLoaded(String text);

    public static synchronized void showFullAd() {
        calls.add("showFullAd");
    }
}
