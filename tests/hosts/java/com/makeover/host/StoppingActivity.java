package com.makeover.host;

/** A host activity that stops the game from inside the game's own request, as an exit dialog might. */
public class StoppingActivity {
    public static volatile int exits = 0;

    public static native void BannerAdLoaded(String text);

    public static void showExitDialog() {
        exits++;
        GameBridge.stop();
        GameBridge.frame();  // a frame from inside the request is refused
    }
}
