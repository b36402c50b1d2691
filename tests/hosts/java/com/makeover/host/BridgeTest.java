package com.makeover.host;

import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

/**
 * Drives the native game through GameBridge the way a host activity does and
 * checks what reaches the host. One mode per JVM:
 *   bridge     requests made through the bridge, a missing method or class, a
 *              throwing method, a native thread, BannerAdLoaded with odd strings
 *   game       requests the game's own scenes make (back key on the title, Play)
 *   env        the host class taken from MAKEOVER_HOST_CLASS
 *   pixels     the frame drawn into a ByteBuffer: the splash, the title, wrong buffers
 *   audio      the game's sound at the host's audio class, a class without methods
 *   time       frames at the display's timestamps
 *   files      files served by the host's reader, in their place among the others
 *   lifecycle  start refusals, stop, start again, calls while stopped
 *   fresh      a game started again in the same process keeps nothing of the last
 *   threads    two and three Java threads calling at once: frames, draws, touches, stops
 *   sounds     the sound files a host preloads, against the manifest
 *   installed  the library copied elsewhere finds no pack unless given one
 *
 * usage: BridgeTest MODE PACK_DIR MAKEOVER_BINARY LIBRARY_FILE
 */
public final class BridgeTest {
    private static final int W = 768;
    private static final int H = 1024;

    private static int failures = 0;
    private static final List<String> log = new ArrayList<>();
    private static Path scratch;
    private static Path writable;
    private static String pack;
    private static String makeover;
    private static String library;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok    " : "FAIL  ") + what);
        if (!ok) failures++;
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) GameBridge.frame();
        takeLog();
    }

    private static void takeLog() {
        log.addAll(Arrays.asList(GameBridge.takeLog()));
    }

    private static long logged(String part) {
        takeLog();
        return log.stream().filter(l -> l.contains(part)).count();
    }

    private static long count(List<String> calls, String name) {
        return calls.stream().filter(name::equals).count();
    }

    private static void tap(float x, float y) {
        GameBridge.touch(GameBridge.TOUCH_BEGAN, 0, x, y);
        GameBridge.frame();
        GameBridge.touch(GameBridge.TOUCH_ENDED, 0, x, y);
        GameBridge.frame();
    }

    private static boolean start(String resources) {
        boolean ok = GameBridge.start(W, H, writable.toString(), resources);
        if (!ok) System.out.println("      start failed: " + GameBridge.startError());
        return ok;
    }

    // ---- pictures ----------------------------------------------------------

    /** A pixel of an ARGB_8888 buffer as {r, g, b, a}. */
    private static int[] pixel(ByteBuffer px, int x, int y) {
        int i = (y * W + x) * 4;
        return new int[] {px.get(i) & 255, px.get(i + 1) & 255, px.get(i + 2) & 255, px.get(i + 3) & 255};
    }

    /** The centre of a picture file as it shows over black: {r, g, b}. */
    private static int[] centreOverBlack(File file) throws IOException {
        BufferedImage image = ImageIO.read(file);
        int argb = image.getRGB(image.getWidth() / 2, image.getHeight() / 2);
        int a = argb >>> 24;
        return new int[] {((argb >> 16) & 255) * a / 255, ((argb >> 8) & 255) * a / 255, (argb & 255) * a / 255};
    }

    private static boolean near(int[] a, int[] b, int tolerance) {
        for (int i = 0; i < 3; i++)
            if (Math.abs(a[i] - b[i]) > tolerance) return false;
        return true;
    }

    private static String str(int[] c) {
        return Arrays.toString(c);
    }

    private static byte[] solidPng(int r, int g, int b) throws IOException {
        BufferedImage image = new BufferedImage(64, 64, BufferedImage.TYPE_INT_ARGB);
        int argb = 0xff000000 | (r << 16) | (g << 8) | b;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) image.setRGB(x, y, argb);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ImageIO.write(image, "png", out);
        return out.toByteArray();
    }

    private static int[] drawnCentre() {
        ByteBuffer px = ByteBuffer.allocateDirect(W * H * 4);
        check(GameBridge.draw(px), "the frame is drawn");
        return pixel(px, W / 2, H / 2);
    }

    /** The runner's own picture of the game after `frames` frames of 1/60 s. */
    private static BufferedImage runnerShot(int frames) throws Exception {
        Path dir = Files.createTempDirectory(scratch, "runner");
        Files.write(dir.resolve("script.txt"),
                    ("frames " + frames + "\nshot shot.png\n").getBytes(StandardCharsets.UTF_8));
        Process p = new ProcessBuilder(makeover, "--headless", "--script", "script.txt", "--writable",
                                       dir.resolve("w").toString())
                        .directory(dir.toFile()).redirectErrorStream(true)
                        .redirectOutput(dir.resolve("out.txt").toFile()).start();
        if (!p.waitFor(60, TimeUnit.SECONDS) || p.exitValue() != 0) {
            p.destroyForcibly();
            throw new IllegalStateException("the runner failed: " + Files.readString(dir.resolve("out.txt")));
        }
        return ImageIO.read(dir.resolve("shot.png").toFile());
    }

    private static void expectRefused(ByteBuffer buffer, Class<? extends RuntimeException> kind, String what) {
        try {
            GameBridge.draw(buffer);
            check(false, what + " is refused");
        } catch (RuntimeException e) {
            check(kind.isInstance(e) && e.getMessage() != null && e.getMessage().startsWith("draw:"),
                  what + " is refused: " + e);
        }
    }

    private static void pixels() throws Exception {
        check(start(null), "the game starts");
        frames(30);
        int[] splash = centreOverBlack(new File(pack, "Potrait.png"));
        ByteBuffer px = ByteBuffer.allocateDirect(W * H * 4);
        check(GameBridge.draw(px), "draw takes a direct buffer of width x height x 4");
        int[] centre = pixel(px, W / 2, H / 2);
        check(near(centre, splash, 2) && centre[3] == 255,
              "the splash's colour " + str(splash) + " is at the centre, opaque (" + str(centre) + ")");
        check(GameBridge.frameCount() == 30, "drawing runs no frame");

        ByteBuffer wrong = ByteBuffer.allocateDirect(W * H * 4 - 4);
        for (int i = 0; i < wrong.capacity(); i++) wrong.put(i, (byte) 0x5a);
        expectRefused(wrong, IllegalArgumentException.class, "a buffer 4 bytes short");
        boolean untouched = true;
        for (int i = 0; i < wrong.capacity() && untouched; i++) untouched = wrong.get(i) == 0x5a;
        check(untouched, "nothing is written into a refused buffer");
        ByteBuffer tooShortFromPosition = ByteBuffer.allocateDirect(W * H * 4);
        tooShortFromPosition.position(8);
        expectRefused(tooShortFromPosition, IllegalArgumentException.class, "a buffer with 8 bytes too few remaining");
        check(tooShortFromPosition.position() == 8, "and its position stays");
        expectRefused(ByteBuffer.allocate(W * H * 4), IllegalArgumentException.class, "a heap buffer");
        expectRefused(ByteBuffer.allocateDirect(W * H * 4).asReadOnlyBuffer(), IllegalArgumentException.class,
                      "a read-only buffer");
        expectRefused(null, NullPointerException.class, "null");
        frames(1);
        check(GameBridge.frameCount() == 31, "frames run after a refused buffer");

        // java.nio: the bytes go at the position, position and limit stay, nothing else is written.
        ByteBuffer whole = ByteBuffer.allocateDirect(W * H * 4);
        check(GameBridge.draw(whole), "the frame is drawn into a buffer of its size");
        final int at = 60;
        ByteBuffer larger = ByteBuffer.allocateDirect(W * H * 4 + 100);
        for (int i = 0; i < larger.capacity(); i++) larger.put(i, (byte) 0x5a);
        larger.position(at);
        larger.limit(at + W * H * 4);
        check(GameBridge.draw(larger), "a larger buffer with the frame's bytes remaining from a non-zero position is taken");
        check(larger.position() == at && larger.limit() == at + W * H * 4, "its position and limit stay ("
              + larger.position() + ", " + larger.limit() + ")");
        ByteBuffer all = larger.duplicate();
        all.clear();
        boolean atPosition = true, outsideUntouched = true;
        for (int i = 0; i < W * H * 4 && atPosition; i++) atPosition = all.get(at + i) == whole.get(i);
        for (int i = 0; i < all.capacity() && outsideUntouched; i++)
            if (i < at || i >= at + W * H * 4) outsideUntouched = all.get(i) == 0x5a;
        check(atPosition, "the frame's bytes are at the position");
        check(outsideUntouched, "the bytes before the position and past the frame are untouched");
        ByteBuffer sliced = larger.slice();
        check(GameBridge.draw(sliced) && sliced.position() == 0, "a slice of a buffer is drawn into from its own start");

        frames(119);
        check(GameBridge.sceneName().equals("MainScreen"), "the title follows the splash");
        check(GameBridge.draw(px), "the title is drawn");
        int[] title = pixel(px, W / 2, H / 2);
        check(!near(title, splash, 12), "the title's centre " + str(title) + " is not the splash's");

        // Every pixel as the engine's own renderer gives it at the same moment, in bitmap order.
        BufferedImage shot = runnerShot(150);
        int differ = 0;
        int[] firstDiff = null;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                int argb = shot.getRGB(x, y);
                int[] want = {(argb >> 16) & 255, (argb >> 8) & 255, argb & 255, argb >>> 24};
                int[] got = pixel(px, x, y);
                if (!Arrays.equals(want, got)) {
                    if (differ++ == 0) firstDiff = new int[] {x, y};
                }
            }
        check(differ == 0, "the title's frame is the runner's shot of frame 150, pixel for pixel (" + differ
                               + " differ" + (firstDiff == null ? "" : ", first at " + Arrays.toString(firstDiff))
                               + ")");
        check(Arrays.equals(pixel(px, W / 2, H / 2), title), "the centre is the title's colour");
    }

    // ---- sound -------------------------------------------------------------

    private static List<String> audioSince(int from) {
        List<String> calls = HostAudio.calls();
        return calls.subList(Math.min(from, calls.size()), calls.size());
    }

    private static void audio() throws Exception {
        Path resources = Files.createDirectories(scratch.resolve("resources"));
        Files.write(resources.resolve("happy2.mp3"), new byte[] {1, 2, 3});
        Map<String, byte[]> packaged = new HashMap<>();
        packaged.put("gloamvale_midnight_BG_Sound.mp3", new byte[] {4, 5});
        packaged.put("title.mp3", new byte[] {6});
        GameBridge.setFileReader(packaged::get);

        check(start(resources.toString()), "the game starts");
        List<String> calls = HostAudio.calls();
        check(calls.size() >= 2 && calls.get(0).equals("playMusic gloamvale_midnight_BG_Sound.mp3 null true")
                  && calls.get(1).equals("setMusicVolume 0.4"),
              "the launch music from the package, then its volume, reach the audio class in order " + calls);

        frames(200);
        String titleEffect = HostAudio.calls().stream().filter(c -> c.contains(" title.mp3 ")).findFirst().orElse("");
        check(titleEffect.matches("playEffect [1-9][0-9]* title\\.mp3 null false 1\\.0 0\\.0 1\\.0"),
              "the title's effect arrives with its id (" + titleEffect + ")");

        int mark = HostAudio.calls().size();
        int id = GameBridge.testPlayEffect("happy2.mp3", true, 1.5f, -0.5f, 0.8f);
        String path = resources.resolve("happy2.mp3").toString();
        check(audioSince(mark).equals(List.of("playEffect " + id + " happy2.mp3 " + path + " true 1.5 -0.5 0.8")),
              "an effect from the resources directory arrives with its id, path, loop, pitch, pan and gain "
                  + audioSince(mark));
        int next = GameBridge.testPlayEffect("happy2.mp3", false, 1f, 0f, 1f);
        check(next == id + 1, "effect ids are the engine's own, one after another (" + id + ", " + next + ")");
        mark = HostAudio.calls().size();
        GameBridge.testStopEffect(id);
        check(audioSince(mark).equals(List.of("stopEffect " + id)), "the effect is stopped by its id");

        mark = HostAudio.calls().size();
        long before = 0;
        int missing = GameBridge.testPlayEffect("nowhere.mp3", false, 1f, 0f, 1f);
        check(missing > 0 && audioSince(mark).isEmpty() && logged("missing file nowhere.mp3") == 1,
              "a sound that nobody has is logged and not sent");

        mark = HostAudio.calls().size();
        GameBridge.background();
        check(audioSince(mark).equals(List.of("pauseMusic", "pauseAllEffects")),
              "background pauses the host's sound before it returns, with no frame after it " + audioSince(mark));
        before = GameBridge.frameCount();
        frames(5);
        check(GameBridge.frameCount() == before, "no frame runs in the background");
        mark = HostAudio.calls().size();
        GameBridge.foreground();
        check(audioSince(mark).equals(List.of("resumeMusic", "resumeAllEffects")),
              "foreground resumes it before it returns " + audioSince(mark));
        frames(1);
        check(GameBridge.frameCount() == before + 1, "and frames run again");

        // A class without most of the methods: each missing one is logged once, the game goes on.
        GameBridge.setAudioClass("com.makeover.host.BareAudio");
        mark = HostAudio.calls().size();
        before = GameBridge.frameCount();
        for (int i = 0; i < 3; i++) {
            GameBridge.testPlayEffect("happy2.mp3", false, 1f, 0f, 1f);
            GameBridge.testStopEffect(1);
        }
        frames(10);
        check(logged("com/makeover/host/BareAudio has no static method playEffect") == 1
                  && logged("com/makeover/host/BareAudio has no static method stopEffect(I)V") == 1,
              "a missing audio method is logged once");
        check(GameBridge.frameCount() == before + 10 && audioSince(mark).isEmpty(),
              "the game goes on, and nothing reaches the old class");

        // Its playMusic throws: described, cleared, logged; the start goes on.
        GameBridge.stop();
        check(BareAudio.calls().contains("stopMusic"), "stop stops the host's music");
        check(start(resources.toString()), "the game starts again with an audio class that throws");
        check(BareAudio.calls().contains("playMusic gloamvale_midnight_BG_Sound.mp3")
                  && logged("BareAudio.playMusic threw") == 1,
              "the exception is cleared and logged");
        frames(5);
        check(GameBridge.frameCount() == 5, "frames run after it");

        GameBridge.setAudioClass("com/makeover/host/NoSuchAudio");
        for (int i = 0; i < 3; i++) GameBridge.testPlayEffect("happy2.mp3", false, 1f, 0f, 1f);
        check(logged("no audio class com/makeover/host/NoSuchAudio") == 1, "a missing audio class is logged once");

        GameBridge.setAudioClass(null);
        mark = HostAudio.calls().size();
        id = GameBridge.testPlayEffect("happy2.mp3", false, 1f, 0f, 1f);
        check(audioSince(mark).size() == 1 && audioSince(mark).get(0).startsWith("playEffect " + id + " happy2.mp3"),
              "the default audio class comes back");
        mark = HostAudio.calls().size();
        GameBridge.stop();
        check(audioSince(mark).equals(List.of("stopAllEffects", "stopMusic")), "stop stops every sound "
              + audioSince(mark));
    }

    // ---- time --------------------------------------------------------------

    private static void time() {
        check(start(null), "the game starts");
        final long t0 = 5_000_000_000L;  // the display's clock does not start at 0
        GameBridge.frameAt(t0);
        check(GameBridge.clockMicros() == 0 && GameBridge.frameCount() == 1,
              "the first timed frame runs and only sets the clock");
        for (int k = 1; k <= 44; k++) GameBridge.frameAt(t0 + k * 1_000_000_000L / 30);
        check(GameBridge.sceneName().equals("SplashScreen"), "after 44 frames of 1/30 s the splash still shows ("
              + GameBridge.clockMicros() + " us)");
        GameBridge.frameAt(t0 + 45 * 1_000_000_000L / 30);
        check(GameBridge.clockMicros() == 1_500_000, "45 frames of 1/30 s are 1.5 s (" + GameBridge.clockMicros()
              + " us)");
        check(GameBridge.sceneName().equals("MainScreen"), "and the title follows the splash");

        long t = t0 + 45 * 1_000_000_000L / 30;
        long clock = GameBridge.clockMicros();
        GameBridge.frameAt(t += 10_000_000_000L);
        check(GameBridge.clockMicros() - clock == 250_000, "a gap of 10 s counts as 0.25 s ("
              + (GameBridge.clockMicros() - clock) + " us)");
        clock = GameBridge.clockMicros();
        GameBridge.frameAt(t - 1_000_000_000L);
        check(GameBridge.clockMicros() == clock, "a timestamp going back advances nothing");
        GameBridge.frameAt(t - 1_000_000_000L + 16_000_500);
        GameBridge.frameAt(t - 1_000_000_000L + 32_001_000);
        check(GameBridge.clockMicros() - clock == 32_001, "later frames count from it, nanoseconds carried ("
              + (GameBridge.clockMicros() - clock) + " us)");
        clock = GameBridge.clockMicros();
        GameBridge.frame();
        check(GameBridge.clockMicros() - clock == 16_667, "frame() is still exactly 1/60 s");

        // A 2 s stall in the background: none of it is the game's, frames or none.
        t = t - 1_000_000_000L + 32_001_000;
        clock = GameBridge.clockMicros();
        GameBridge.background();
        GameBridge.foreground();
        GameBridge.frameAt(t += 2_000_000_000L);
        check(GameBridge.clockMicros() - clock == 16_667, "after 2 s in the background with no frames the next "
              + "frame is one step of 1/60 s (" + (GameBridge.clockMicros() - clock) + " us)");
        clock = GameBridge.clockMicros();
        GameBridge.background();
        for (int k = 0; k < 4; k++) GameBridge.frameAt(t += 500_000_000L);
        check(GameBridge.clockMicros() == clock, "frames in the background advance nothing");
        GameBridge.foreground();
        GameBridge.frameAt(t += 2_000_000_000L);
        GameBridge.frameAt(t += 16_000_000L);
        check(GameBridge.clockMicros() - clock == 16_667 + 16_000, "and after it the clock goes on from the next "
              + "frame (" + (GameBridge.clockMicros() - clock) + " us)");
        clock = GameBridge.clockMicros();
        GameBridge.frameAt(t += 2_000_000_000L);
        check(GameBridge.clockMicros() - clock == 250_000, "a 2 s stall while running still counts as 0.25 s");
        GameBridge.stop();
        check(start(null), "the game starts again");
        GameBridge.frameAt(t + 40_000_000_000L);
        check(GameBridge.clockMicros() == 0, "after a restart the first timed frame sets the clock again");
    }

    // ---- files -------------------------------------------------------------

    private static void files() throws Exception {
        byte[] green = solidPng(10, 200, 30);
        GameBridge.setFileReader(name -> {
            switch (name) {
                case "Potrait.png": return green;
                case "mani_screenbg.png": throw new IllegalStateException("the package failed on purpose");
                case "main_Title.png": return "not a picture".getBytes(StandardCharsets.UTF_8);
                case "main_more_app.png": return new byte[64 * 1024 * 1024 + 1];
                default: return null;
            }
        });
        check(start(null), "the game starts with a file reader");
        frames(10);
        int[] centre = drawnCentre();
        check(near(centre, new int[] {10, 200, 30}, 1), "the reader's splash picture is shown in place of the pack's ("
              + str(centre) + ")");
        check(logged("missing picture") == 0, "every other picture still comes from the pack");
        frames(120);
        check(GameBridge.sceneName().equals("MainScreen"), "the title follows");
        check(logged("the file reader threw on mani_screenbg.png") == 1, "a reader that throws is logged");
        check(logged("missing picture: mani_screenbg.png") == 0 && logged("unreadable picture: mani_screenbg.png") == 0,
              "and the pack's picture is taken instead");
        check(logged("unreadable picture: main_Title.png") == 1, "a packaged file that is no picture is unreadable");
        check(logged("the package's main_more_app.png is larger than 67108864 bytes") == 1,
              "a packaged file past the limit of a file is not taken");
        GameBridge.stop();

        // A resources directory comes before the package.
        Path resources = Files.createDirectories(scratch.resolve("resources"));
        Files.write(resources.resolve("Potrait.png"), solidPng(200, 10, 30));
        check(start(resources.toString()), "the game starts with a resources directory too");
        frames(10);
        centre = drawnCentre();
        check(near(centre, new int[] {200, 10, 30}, 1), "the directory's picture comes first (" + str(centre) + ")");
        GameBridge.stop();

        GameBridge.setFileReader(null);
        check(start(null), "the game starts without a reader");
        frames(10);
        centre = drawnCentre();
        int[] splash = centreOverBlack(new File(pack, "Potrait.png"));
        check(near(centre, splash, 2), "the pack's splash comes back (" + str(centre) + ")");
        GameBridge.stop();
    }

    // ---- lifecycle ---------------------------------------------------------

    private static void lifecycle() throws Exception {
        GameBridge.frame();
        GameBridge.frame();
        GameBridge.touch(GameBridge.TOUCH_BEGAN, 0, 1, 1);
        GameBridge.stop();
        check(!GameBridge.draw(ByteBuffer.allocateDirect(W * H * 4)), "draw before start draws nothing");
        check(GameBridge.frameCount() == 0 && !GameBridge.running(), "calls before start run nothing");
        check(logged("frame ignored: the game is not running") == 1 && logged("touch ignored") == 1
                  && logged("stop ignored") == 1 && logged("draw ignored") == 1,
              "each is logged, once");

        check(!GameBridge.start(W, H, null, null) && GameBridge.startError().contains("writable directory is null"),
              "a null writable directory is refused (" + GameBridge.startError() + ")");
        check(!GameBridge.start(W, H, "", null) && GameBridge.startError().contains("writable directory is empty"),
              "an empty writable directory is refused (" + GameBridge.startError() + ")");
        check(!GameBridge.start(0, H, writable.toString(), null) && GameBridge.startError().contains("0 x 1024"),
              "a view of no size is refused (" + GameBridge.startError() + ")");
        check(!GameBridge.start(W, H, writable.toString(), "/no/such/dir")
                  && GameBridge.startError().contains("/no/such/dir"),
              "a missing resources directory is refused (" + GameBridge.startError() + ")");
        check(logged("cannot start: ") == 4, "each reason is in the log too");

        check(start(null) && GameBridge.startError().isEmpty(), "the game starts");
        check(!start(null) && GameBridge.startError().contains("already running"), "a second start is refused");
        check(GameBridge.running(), "and the first goes on");
        frames(200);
        check(GameBridge.sceneName().equals("MainScreen"), "the title runs");

        GameBridge.stop();
        check(!GameBridge.running() && GameBridge.sceneName().isEmpty(), "stop ends the game and frees its scene");
        String defaults = Files.readString(writable.resolve("defaults.json"));
        check(defaults.contains("AdScaleRatio"), "the user defaults are saved (" + defaults.trim() + ")");
        log.clear();
        GameBridge.frame();
        GameBridge.keyReleased(GameBridge.KEY_BACK);
        AppActivity.BannerAdLoaded("late");
        check(GameBridge.frameCount() == 0 && logged("frame ignored") == 1 && logged("keyReleased ignored") == 1
                  && logged("BannerAdLoaded ignored") == 1,
              "calls after stop are ignored with a log line");
        check(AppActivity.calls().isEmpty(), "and nothing reaches the host");

        check(start(null), "the game starts again in the same process");
        check(GameBridge.sceneName().equals("SplashScreen"), "from its splash");
        frames(200);
        GameBridge.keyReleased(GameBridge.KEY_BACK);
        frames(1);
        check(GameBridge.sceneName().equals("MainScreen") && count(AppActivity.calls(), "showExitDialog") == 1,
              "and plays: the title's back key asks the host for its exit dialog");

        // A host that stops the game from inside the game's own request.
        GameBridge.setHostClass("com/makeover/host/StoppingActivity");
        log.clear();
        GameBridge.keyReleased(GameBridge.KEY_BACK);
        GameBridge.frame();
        check(StoppingActivity.exits == 1 && !GameBridge.running(),
              "stop inside a request ends the game once the frame returns");
        check(logged("frame ignored: called from inside the game's own call") == 1,
              "a frame inside a request is refused");
        GameBridge.setHostClass(null);
        check(start(null), "and it starts again");
        frames(3);
        check(GameBridge.frameCount() == 3, "frames run");
        GameBridge.stop();
    }

    // ---- a second game in the same process ----------------------------------

    /** From the title through level select into the level on show; the activity's class. */
    private static String playLevelOnShow() {
        frames(120);                       // Play grows in
        tap(593.7f, 1024f - 537.93f);
        frames(90 + 36);                   // level select opens and slides in
        tap(384f, 1024f - 512f);           // its thumbnail
        frames(60);
        return GameBridge.sceneName();
    }

    private static boolean sent(List<String> calls, String call) {
        return calls.contains(call);
    }

    private static void fresh() throws Exception {
        check(start(null), "game 1 starts");
        frames(200);
        check(GameBridge.testSetGlobal("isSoundOnOff", "true"), "game 1 mutes its effects (as the settings panel's Sound does)");
        int mark = HostAudio.calls().size();
        String level = playLevelOnShow();
        check(level.equals("Spa") && sent(audioSince(mark), "setEffectsVolume 0.0"),
              "game 1 plays the spa (" + level + ") muted " + audioSince(mark));
        check(GameBridge.testSetGlobal("Hair_No", "3") && GameBridge.testSetGlobal("Current_level", "4"),
              "and leaves a hair choice and level 4 in its globals");
        GameBridge.stop();
        Files.writeString(writable.resolve("defaults.json"), "{\"kept\": 7}");

        mark = HostAudio.calls().size();
        check(start(null), "game 2 starts in the same process");
        check(GameBridge.testGlobal("Hair_No").equals("11") && GameBridge.testGlobal("isSoundOnOff").equals("false")
                  && GameBridge.testGlobal("Current_level").equals("1"),
              "every global is back at its initial value (Hair_No " + GameBridge.testGlobal("Hair_No")
                  + ", isSoundOnOff " + GameBridge.testGlobal("isSoundOnOff") + ", Current_level "
                  + GameBridge.testGlobal("Current_level") + ")");
        check(GameBridge.sceneName().equals("SplashScreen") && GameBridge.frameCount() == 0
                  && GameBridge.clockMicros() == 0,
              "from the splash, at frame 0 and time 0");
        List<String> sound = audioSince(mark);
        check(sound.size() == 2 && sound.get(0).startsWith("playMusic gloamvale_midnight_BG_Sound.mp3 /")
                  && sound.get(0).endsWith("/gloamvale_midnight_BG_Sound.mp3 true")
                  && sound.get(1).equals("setMusicVolume 0.4"),
              "the sound starts as at a first launch " + sound);
        check(GameBridge.testPlayEffect("tap.mp3", false, 1f, 0f, 1f) == 1, "effect ids count from 1 again");
        frames(200);
        mark = HostAudio.calls().size();
        level = playLevelOnShow();
        check(level.equals("Spa"), "game 2's Play opens level 1, the spa (" + level + ")");
        check(sent(audioSince(mark), "setEffectsVolume 1.0") && !sent(audioSince(mark), "setEffectsVolume 0.0"),
              "with its effects on " + audioSince(mark));
        GameBridge.stop();
        String defaults = Files.readString(writable.resolve("defaults.json"));
        check(defaults.contains("\"kept\"") && defaults.contains("AdScaleRatio"),
              "the user defaults file is what carries over, read again at the start (" + defaults.trim() + ")");
    }

    // ---- threads -----------------------------------------------------------

    /** Runs each task on a thread of its own for about `seconds`; the failures they threw. */
    private static List<Throwable> together(double seconds, Runnable... tasks) throws InterruptedException {
        final long end = System.nanoTime() + (long) (seconds * 1e9);
        List<Throwable> thrown = java.util.Collections.synchronizedList(new ArrayList<>());
        List<Thread> threads = new ArrayList<>();
        for (Runnable task : tasks) {
            Thread t = new Thread(() -> {
                try {
                    while (System.nanoTime() < end) task.run();
                } catch (Throwable e) {
                    thrown.add(e);
                }
            });
            threads.add(t);
            t.start();
        }
        for (Thread t : threads) t.join();
        return thrown;
    }

    private static void pause(int millis) {
        try {
            Thread.sleep(millis);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void threads() throws Exception {
        final double seconds = 3;
        // Two render threads and a UI thread, no stop: every frame runs, every draw draws.
        check(start(null), "the game starts");
        java.util.concurrent.atomic.AtomicLong calls = new java.util.concurrent.atomic.AtomicLong();
        java.util.concurrent.atomic.AtomicLong undrawn = new java.util.concurrent.atomic.AtomicLong();
        java.util.Random random = new java.util.Random(1);
        Runnable render = () -> {
            ByteBuffer px = ByteBuffer.allocateDirect(W * H * 4);
            GameBridge.frame();
            calls.incrementAndGet();
            if (!GameBridge.draw(px)) undrawn.incrementAndGet();
        };
        Runnable timedRender = () -> {
            GameBridge.frameAt(System.nanoTime());
            calls.incrementAndGet();
            GameBridge.sceneName();
        };
        Runnable ui = () -> {
            float x = 100 + random.nextInt(500), y = 100 + random.nextInt(800);
            GameBridge.touch(GameBridge.TOUCH_BEGAN, 0, x, y);
            GameBridge.touch(GameBridge.TOUCH_MOVED, 0, x + 5, y + 5);
            GameBridge.touch(GameBridge.TOUCH_ENDED, 0, x + 5, y + 5);
            AppActivity.BannerAdLoaded("from the UI thread");
            pause(1);
        };
        List<Throwable> thrown = together(seconds, render, timedRender, ui);
        check(thrown.isEmpty(), "no call threw " + thrown);
        check(GameBridge.running() && GameBridge.frameCount() == calls.get(),
              "two render threads' frames all run: " + GameBridge.frameCount() + " of " + calls.get());
        check(undrawn.get() == 0, "and every draw draws (" + undrawn.get() + " did not)");
        check(logged("ignored") == 0, "nothing is refused or ignored under a wrong message");
        GameBridge.stop();

        // Stop and start from the UI thread while the render threads run frames.
        check(start(null), "the game starts again");
        java.util.concurrent.atomic.AtomicLong cycles = new java.util.concurrent.atomic.AtomicLong();
        Runnable stopper = () -> {
            pause(random.nextInt(20));
            GameBridge.touch(GameBridge.TOUCH_BEGAN, 0, 300, 300);
            GameBridge.keyReleased(GameBridge.KEY_BACK);
            GameBridge.background();
            pause(random.nextInt(5));
            GameBridge.foreground();
            GameBridge.stop();
            if (!GameBridge.start(W, H, writable.toString(), null))
                throw new IllegalStateException("start after stop failed: " + GameBridge.startError());
            cycles.incrementAndGet();
        };
        for (Runnable[] set : new Runnable[][] {{render, stopper}, {render, timedRender, stopper}}) {
            long before = cycles.get();
            thrown = together(seconds, set);
            check(thrown.isEmpty(), set.length + " threads with stops and starts: no call threw " + thrown);
            check(cycles.get() > before, set.length + " threads: the game was stopped and started "
                  + (cycles.get() - before) + " times under the render threads");
            check(logged("called from inside the game's own call") == 0,
                  "no call from another thread is taken for one from inside the game's call to the host");
            check(GameBridge.running(), "and the game runs");
        }
        GameBridge.stop();
        check(start(null), "it starts once more");
        frames(3);
        check(GameBridge.frameCount() == 3 && GameBridge.sceneName().equals("SplashScreen"), "and plays from the splash");
        GameBridge.stop();
    }

    // ---- the sounds a host preloads ---------------------------------------

    private static void sounds() throws Exception {
        List<String> wanted = new ArrayList<>();
        for (String line : Files.readAllLines(Path.of(System.getProperty("makeover.manifest")))) {
            String[] fields = line.split("\t");
            if (fields.length >= 4 && fields[3].equals("sound")) wanted.add(fields[0]);
        }
        List<String> listed = Arrays.asList(GameBridge.soundFiles());
        check(!wanted.isEmpty() && listed.equals(wanted), "every sound the manifest names, in its order, before any start ("
              + listed.size() + " of " + wanted.size() + ")");
        check(listed.stream().allMatch(name -> new File(pack, name).isFile()), "each one is in the pack");
        check(listed.contains("tap.mp3") && listed.contains("Kavrel_hair design machine sound.mp3"),
              "names with spaces included");

        // Every sound the game plays while it runs is on the list.
        check(start(null), "the game starts");
        frames(200);
        for (String call : HostAudio.calls()) {
            if (!call.startsWith("playEffect ") && !call.startsWith("playMusic ")) continue;
            String file = call.startsWith("playMusic ") ? call.split(" ")[1] : call.split(" ")[2];
            check(listed.contains(file), "the game's " + file + " is on the list");
        }
        GameBridge.stop();
    }

    private static void installed() throws Exception {
        Path dir = Files.createDirectories(scratch.resolve("lib"));
        Path copy = dir.resolve(new File(library).getName());
        Files.copy(Path.of(library), copy, StandardCopyOption.REPLACE_EXISTING);
        System.load(copy.toString());

        check(start(null), "the game starts from a library with no pack beside it");
        frames(5);
        check(logged("no placeholder pack") == 1, "it says it has no placeholder pack");
        check(logged("missing picture: Potrait.png") == 1, "and does not reach into the build tree for one");
        check(near(drawnCentre(), new int[] {0, 0, 0}, 0), "the missing splash leaves the frame black");
        GameBridge.stop();

        GameBridge.setPlaceholderPack(pack);
        check(start(null), "the game starts with the pack the host gives");
        frames(5);
        int[] splash = centreOverBlack(new File(pack, "Potrait.png"));
        check(near(drawnCentre(), splash, 2), "and shows its splash");
        GameBridge.stop();

        GameBridge.setPlaceholderPack(scratch.resolve("nowhere").toString());
        check(!start(null) && GameBridge.startError().contains("placeholder pack"),
              "a pack that is not a directory is refused (" + GameBridge.startError() + ")");
    }

    // ---- the host requests (the modes from before) ---------------------------

    private static void startForRequests() {
        check(start(pack), "the game starts at 768 x 1024");
        frames(3);
        check(GameBridge.frameCount() == 3, "frames run");
    }

    private static void bridge() throws InterruptedException {
        startForRequests();
        GameBridge.testRequest("moreApps");
        check(AppActivity.calls().contains("moreApps"), "a request arrives by name");

        PrintStream err = System.err;
        ByteArrayOutputStream printed = new ByteArrayOutputStream();
        System.setErr(new PrintStream(printed, true));
        try {
            GameBridge.testRequest("throwingMethod");
        } finally {
            System.setErr(err);
        }
        GameBridge.testRequest("showBanner");
        List<String> calls = AppActivity.calls();
        check(calls.contains("throwingMethod") && calls.contains("showBanner"),
              "a request after a throwing host method still arrives");
        check(logged("host bridge: com/makeover/host/AppActivity.throwingMethod threw "
                     + "java.lang.IllegalStateException: the host failed on purpose; cleared") == 1,
              "the exception is logged as one line of the game's");
        check(printed.size() == 0, "and not printed as a thread's death (" + printed + ")");

        long before = GameBridge.frameCount();
        GameBridge.setHostClass("com/makeover/host/BareActivity");
        GameBridge.testRequest("showExitDialog");
        frames(30);
        check(!AppActivity.calls().contains("showExitDialog") && BareActivity.calls().isEmpty(),
              "a request for a missing method is dropped");
        check(logged("no static method showExitDialog") > 0, "the missing method is logged");
        check(GameBridge.frameCount() == before + 30, "frames run after a missing method");
        GameBridge.testRequest("showFullAd");
        check(BareActivity.calls().contains("showFullAd"), "the host class path is a setting");
        log.clear();
        BareActivity.BannerAdLoaded("bound");
        check(logged("Banner Ad Loaded") > 0, "another host class gets its BannerAdLoaded bound");

        GameBridge.setHostClass("com.makeover.host.NoSuchActivity");
        GameBridge.testRequest("showFullAd");
        frames(5);
        check(logged("no host class com/makeover/host/NoSuchActivity") > 0, "a missing host class is logged");
        GameBridge.setHostClass(null);
        GameBridge.testRequest("hideBanner");
        check(AppActivity.calls().contains("hideBanner"), "the default host class comes back");

        GameBridge.testRequestFromNativeThread("startRecording");
        check(AppActivity.calls().contains("startRecording"), "a request from a native thread is attached and arrives");

        String scene = GameBridge.sceneName();
        before = GameBridge.frameCount();
        log.clear();
        GameBridge.takeLog();
        AppActivity.BannerAdLoaded(null);
        AppActivity.BannerAdLoaded("");
        AppActivity.BannerAdLoaded("true");
        AppActivity.BannerAdLoaded("%s%s%s%n%n");
        Thread other = new Thread(() -> AppActivity.BannerAdLoaded("from the host's thread"));
        other.start();
        other.join();
        frames(10);
        check(GameBridge.frameCount() == before + 10, "frames run after BannerAdLoaded");
        check(GameBridge.sceneName().equals(scene), "BannerAdLoaded leaves the scene as it was");
        long banners = logged("Banner Ad Loaded");
        check(banners == 5, "BannerAdLoaded logs once per call (got " + banners + ")");
        check(log.stream().filter(l -> l.contains("Banner")).noneMatch(l -> l.contains("true") || l.contains("%")),
              "the host's text is not logged or used as a format");
    }

    private static void game() {
        startForRequests();
        // The splash lasts 1.5 s; the title follows.
        frames(200);
        check(GameBridge.sceneName().equals("MainScreen"), "the title runs after the splash (scene "
              + GameBridge.sceneName() + ")");
        GameBridge.keyReleased(GameBridge.KEY_BACK);
        frames(1);
        check(count(AppActivity.calls(), "showExitDialog") == 1, "the title's back key requests showExitDialog");

        GameBridge.setHostClass("com/makeover/host/BareActivity");
        long before = GameBridge.frameCount();
        GameBridge.keyReleased(GameBridge.KEY_BACK);
        frames(30);
        check(count(AppActivity.calls(), "showExitDialog") == 1 && logged("no static method showExitDialog") > 0,
              "a host without showExitDialog drops the request");
        check(GameBridge.frameCount() == before + 30 && GameBridge.sceneName().equals("MainScreen"),
              "the game runs on after the dropped request");
        GameBridge.setHostClass(null);

        // Two seconds on the title, then Play: level select opens 0.7 s later.
        frames(120);
        tap(593.7f, 1024f - 537.93f);
        frames(90);
        check(GameBridge.sceneName().equals("Level_Screen"), "Play opens level select (scene "
              + GameBridge.sceneName() + ")");
        check(count(AppActivity.calls(), "showFullAd") == 1, "entering level select requests showFullAd");
    }

    private static void env() {
        startForRequests();
        GameBridge.testRequest("showFullAd");
        check(BareActivity.calls().contains("showFullAd") && !AppActivity.calls().contains("showFullAd"),
              "MAKEOVER_HOST_CLASS names the host class");
    }

    private static void deleteTree(Path dir) {
        try (Stream<Path> paths = Files.walk(dir)) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException e) {
            // left for the system's temporary cleaner
        }
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 4) {
            System.err.println("usage: BridgeTest MODE PACK_DIR MAKEOVER_BINARY LIBRARY_FILE");
            System.exit(2);
        }
        pack = args[1];
        makeover = args[2];
        library = args[3];
        if (!args[0].equals("installed")) GameBridge.load();
        scratch = Files.createTempDirectory("makeover-jni");
        writable = scratch.resolve("writable");
        try {
            switch (args[0]) {
                case "bridge": bridge(); break;
                case "game": game(); break;
                case "env": env(); break;
                case "pixels": pixels(); break;
                case "audio": audio(); break;
                case "time": time(); break;
                case "files": files(); break;
                case "lifecycle": lifecycle(); break;
                case "fresh": fresh(); break;
                case "threads": threads(); break;
                case "sounds": sounds(); break;
                case "installed": installed(); break;
                default:
                    System.err.println("unknown mode " + args[0]);
                    System.exit(2);
            }
        } finally {
            deleteTree(scratch);
        }
        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
