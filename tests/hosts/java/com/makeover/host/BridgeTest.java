package com.makeover.host;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * Drives the native game through GameBridge the way a host activity does and
 * checks what reaches the host. Modes (one per JVM, since the game starts once
 * per process):
 *   bridge  requests made through the bridge, a missing method or class, a
 *           throwing method, a native thread, BannerAdLoaded with odd strings
 *   game    requests the game's own scenes make (back key on the title, Play)
 *   env     the host class taken from MAKEOVER_HOST_CLASS
 */
public final class BridgeTest {
    private static int failures = 0;
    private static final List<String> log = new ArrayList<>();

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok    " : "FAIL  ") + what);
        if (!ok) failures++;
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) GameBridge.frame();
        log.addAll(Arrays.asList(GameBridge.takeLog()));
    }

    private static boolean logged(String part) {
        log.addAll(Arrays.asList(GameBridge.takeLog()));
        return log.stream().anyMatch(l -> l.contains(part));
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

    private static void bridge() throws InterruptedException {
        GameBridge.testRequest("moreApps");
        check(AppActivity.calls().contains("moreApps"), "a request arrives by name");

        GameBridge.testRequest("throwingMethod");
        GameBridge.testRequest("showBanner");
        List<String> calls = AppActivity.calls();
        check(calls.contains("throwingMethod") && calls.contains("showBanner"),
              "a request after a throwing host method still arrives");
        check(logged("threw"), "the exception is logged");

        long before = GameBridge.frameCount();
        GameBridge.setHostClass("com/makeover/host/BareActivity");
        GameBridge.testRequest("showExitDialog");
        frames(30);
        check(!AppActivity.calls().contains("showExitDialog") && BareActivity.calls().isEmpty(),
              "a request for a missing method is dropped");
        check(logged("no static method showExitDialog"), "the missing method is logged");
        check(GameBridge.frameCount() == before + 30, "frames run after a missing method");
        GameBridge.testRequest("showFullAd");
        check(BareActivity.calls().contains("showFullAd"), "the host class path is a setting");
        log.clear();
        BareActivity.BannerAdLoaded("bound");
        check(logged("Banner Ad Loaded"), "another host class gets its BannerAdLoaded bound");

        GameBridge.setHostClass("com.makeover.host.NoSuchActivity");
        GameBridge.testRequest("showFullAd");
        frames(5);
        check(logged("no host class com/makeover/host/NoSuchActivity"), "a missing host class is logged");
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
        long banners = log.stream().filter(l -> l.contains("Banner Ad Loaded")).count();
        check(banners == 5, "BannerAdLoaded logs once per call (got " + banners + ")");
        check(log.stream().filter(l -> l.contains("Banner")).noneMatch(l -> l.contains("true") || l.contains("%")),
              "the host's text is not logged or used as a format");
    }

    private static void game() {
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
        check(count(AppActivity.calls(), "showExitDialog") == 1 && logged("no static method showExitDialog"),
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
        if (args.length != 2) {
            System.err.println("usage: BridgeTest bridge|game|env <resources dir>");
            System.exit(2);
        }
        GameBridge.load();
        Path writable = Files.createTempDirectory("makeover-jni");
        try {
            check(!GameBridge.start(0, 1024, writable.toString(), args[1]), "a view of no size is refused");
            check(GameBridge.start(768, 1024, writable.toString(), args[1]), "the game starts at 768 x 1024");
            check(!GameBridge.start(768, 1024, writable.toString(), args[1]), "a second start is refused");
            frames(3);
            check(GameBridge.frameCount() >= 3, "frames run");
            switch (args[0]) {
                case "bridge": bridge(); break;
                case "game": game(); break;
                case "env": env(); break;
                default:
                    System.err.println("unknown mode " + args[0]);
                    System.exit(2);
            }
        } finally {
            deleteTree(writable);
        }
        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
