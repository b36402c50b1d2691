package com.makeover.host;

import java.nio.ByteBuffer;

/**
 * The native side of the game, as a host activity drives it: start it, then
 * on every display refresh run a frame and draw it, forward touches, the back
 * key and the activity's pause and resume, and stop it when the activity goes.
 * Any thread may call any method: the calls run one at a time, so a stop from
 * the UI thread waits for the frame the render thread is running. A host
 * method the game calls (a request, a sound) must not wait for another thread
 * that calls GameBridge. Calls made while the game is not running are ignored
 * with a log line.
 */
public final class GameBridge {
    public static final int TOUCH_BEGAN = 0;
    public static final int TOUCH_MOVED = 1;
    public static final int TOUCH_ENDED = 2;
    public static final int TOUCH_CANCELLED = 3;
    public static final int KEY_BACK = 6;

    /** The files inside the host's package (an app's assets), by the names the game uses. */
    public interface FileReader {
        /** The file's bytes, or null when the package has no such file. */
        byte[] read(String name);
    }

    private GameBridge() {}

    /** Loads libmakeover_jni from java.library.path. */
    public static void load() {
        System.loadLibrary("makeover_jni");
    }

    /**
     * Every sound file the game names, by the names it plays them with, so a
     * host that must load a sound before playing it (SoundPool) can load them
     * all first. Needs no running game.
     */
    public static native String[] soundFiles();

    // Settings: made before start, kept for later starts.

    /**
     * The class whose static ()V methods receive the game's requests, as a
     * class path ("com/makeover/host/AppActivity"). Null goes back to the
     * default (the MAKEOVER_HOST_CLASS environment variable, else AppActivity).
     */
    public static native void setHostClass(String classPath);

    /**
     * The class whose static methods play the game's sound (see HostAudio for
     * the methods). Null goes back to the default (the MAKEOVER_AUDIO_CLASS
     * environment variable, else com/makeover/host/HostAudio).
     */
    public static native void setAudioClass(String classPath);

    /**
     * Where the game's files come from besides the resources directory: looked
     * up after it and before the placeholder pack. Null for none. Taken at start.
     */
    public static native void setFileReader(FileReader reader);

    /**
     * The placeholder pack's directory. Null (the default) looks for
     * "makeover-pack" beside libmakeover_jni.so; "" uses no pack. Taken at start.
     */
    public static native void setPlaceholderPack(String dir);

    // The game's life.

    /**
     * Starts the game on a view of width x height pixels. writable is where it
     * keeps its settings and screenshots (required); resources is searched
     * first for its pictures and sounds (null or "" for none). False when it
     * could not start: startError() says why.
     */
    public static native boolean start(int width, int height, String writable, String resources);

    /** Why the last start failed; "" after one that succeeded. */
    public static native String startError();

    /**
     * Ends the game: its scene is freed, its sound stopped, its user defaults
     * saved. A later start begins a game as a new process would: only the
     * user defaults carry over.
     */
    public static native void stop();

    public static native boolean running();

    // Every display refresh.

    /**
     * One frame at the display's timestamp (for example Choreographer's
     * frameTimeNanos): the game advances by the time since the previous
     * frameAt, at most 0.25 s. The first one after start only sets the clock.
     */
    public static native void frameAt(long frameTimeNanos);

    /** One frame of exactly 1/60 s, whatever the time (tests, replays). */
    public static native void frame();

    /**
     * Draws the current frame into pixels, a direct ByteBuffer, as width x
     * height x 4 bytes laid out as an ARGB_8888 bitmap (R, G, B, A,
     * premultiplied, rows from the top), for Bitmap.copyPixelsFromBuffer. The
     * bytes go at the buffer's position, which must have that many remaining;
     * position and limit are left as they were, and the bytes outside are not
     * touched. Nothing advances. A buffer that is not direct, is read-only or
     * has too few bytes remaining is refused with an IllegalArgumentException
     * and left as it was. False when the game is not running.
     */
    public static native boolean draw(ByteBuffer pixels);

    // Input, handled in the next frame.

    /** A touch in view pixels (origin top left); phase is one of TOUCH_*. */
    public static native void touch(int phase, int id, float x, float y);

    public static native void keyReleased(int code);

    /**
     * The activity's onPause: handled before this returns (the game's sound is
     * paused at the host's audio class); the game stands still until
     * foreground, and none of the time until then is the game's.
     */
    public static native void background();

    /** The activity's onResume: the sound resumes before this returns; the next frameAt is one 1/60 s step. */
    public static native void foreground();

    // What the game is doing.

    /** Frames run since start. */
    public static native long frameCount();

    /** The game's clock in microseconds since start. */
    public static native long clockMicros();

    /** The class of the running scene's layer ("MainScreen"), or "" when none. */
    public static native String sceneName();

    /** The game's log lines since the last call. */
    public static native String[] takeLog();

    // For tests.

    /** Makes a request to the host by name, as the game does. */
    public static native void testRequest(String method);

    /** The same from a native thread the VM does not know yet; waits for it. */
    public static native void testRequestFromNativeThread(String method);

    /** Sets one of the game's globals by name ("Hair_No", "3"); false for an unknown name or a bad value. */
    public static native boolean testSetGlobal(String name, String value);

    /** One of the game's globals by name ("11", "false"), or "" for an unknown name. */
    public static native String testGlobal(String name);

    /** Plays an effect as the game does; its id, or 0 when the game is not running. */
    public static native int testPlayEffect(String file, boolean loop, float pitch, float pan, float gain);

    /** Stops an effect by its id, as the game does. */
    public static native void testStopEffect(int id);
}
