package com.makeover.host;

import java.util.ArrayList;
import java.util.List;

/**
 * A stand-in for the host activity: the static methods the game requests, each
 * recording its name instead of showing an ad, a dialog or a share sheet.
 */
public class AppActivity {
    private static final List<String> calls = new ArrayList<>();

    protected static synchronized void record(String name) {
        calls.add(name);
    }

    /** The requests received so far, in order. */
    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    public static synchronized void clearCalls() {
        calls.clear();
    }

    /** The host's notification that a banner ad was loaded. */
    public static native void BannerAdLoaded(String text);

    public static void showFullAd() { record("showFullAd"); }
    public static void showBanner() { record("showBanner"); }
    public static void hideBanner() { record("hideBanner"); }
    public static void showExitDialog() { record("showExitDialog"); }
    public static void moreApps() { record("moreApps"); }
    public static void SaveImageToAlbum() { record("SaveImageToAlbum"); }
    public static void ShowShareDailog() { record("ShowShareDailog"); }
    public static void startPlaying() { record("startPlaying"); }
    public static void stopPlaying() { record("stopPlaying"); }
    public static void startRecording() { record("startRecording"); }
    public static void stopRecording() { record("stopRecording"); }

    /** A host method that fails, to show a failing host does not break the game. */
    public static void throwingMethod() {
        record("throwingMethod");
        throw new IllegalStateException("the host failed on purpose");
    }
}
