#pragma once

// The app's own rules for errors that nothing else caught.
class AppErrorHandler {
public:
    // Called once, second in the start-up, before anything can fail: the rules cover every
    // step after it. Errors still take the toolkit's default path until the hooks exist.
    static void install();
};
