package com.makeover.host;

/**
 * The native side of the game, as a host activity drives it: start it once,
 * then run a frame per display refresh and forward touches, the back key and
 * the activity's pause and resume. Every method is called on the game's thread.
 */
public final class GameBridge {
    public static final int TOUCH_BEGAN = 0;
    public static final int TOUCH_MOVED = 1;
    public static final int TOUCH_ENDED = 2;
    public static final int TOUCH_CANCELLED = 3;
    public static final int KEY_BACK = 6;

    private GameBridge() {}

    /** Loads libmakeover_jni from java.library.path. */
    public static void load() {
        System.loadLibrary("makeover_jni");
    }

    /**
     * Starts the game on a view of width x height pixels. writable is where it
     * keeps its settings and screenshots; resources is searched first for its
     * pictures and sounds (null or "" for none). False when it could not start.
     */
    public static native boolean start(int width, int height, String writable, String resources);

    /** One frame of 1/60 s. */
    public static native void frame();

    /** A touch in view pixels (origin top left); phase is one of TOUCH_*. */
    public static native void touch(int phase, int id, float x, float y);

    public static native void keyReleased(int code);

    public static native void background();

    public static native void foreground();

    /**
     * The class whose static methods receive the game's requests, as a JNI
     * class path ("com/makeover/host/AppActivity"). Null goes back to the
     * default (the MAKEOVER_HOST_CLASS environment variable, else AppActivity).
     */
    public static native void setHostClass(String classPath);

    /** Frames run since start. */
    public static native long frameCount();

    /** The class of the running scene's layer ("MainScreen"), or "" when none. */
    public static native String sceneName();

    /** The game's log lines since the last call. */
    public static native String[] takeLog();

    /** Makes a request to the host by name, as the game does (for tests). */
    public static native void testRequest(String method);

    /** The same from a native thread the VM does not know yet (for tests); waits for it. */
    public static native void testRequestFromNativeThread(String method);
}
