// Sanitizer defaults built into every program a sanitizer build runs (tests, build-time tools,
// harnesses), so a plain `cmake --build` or `ctest` of such a tree needs no environment. Each
// setting can still be overridden through TSAN_OPTIONS, ASAN_OPTIONS or UBSAN_OPTIONS.
//
// Qt, FFmpeg and the other system libraries are not built with the sanitizer: ThreadSanitizer
// cannot see their own locking (Qt's mutexes are futexes), so accesses made inside them are
// not checked (ignore_noninstrumented_modules). Reports known to be false are listed, each with
// its reason, in tsan.supp.

#define STUDIO_DEFAULT_OPTIONS(name, value)                                                                            \
    extern "C" __attribute__((visibility("default"), used)) const char* name()                                         \
    {                                                                                                                  \
        return value;                                                                                                  \
    }

#if defined(STUDIO_SANITIZE_THREAD)
STUDIO_DEFAULT_OPTIONS(__tsan_default_options,
                       "ignore_noninstrumented_modules=1 second_deadlock_stack=1 die_after_fork=0 "
                       "suppressions=" STUDIO_TSAN_SUPPRESSIONS)
#endif

#if defined(STUDIO_SANITIZE_ADDRESS)
STUDIO_DEFAULT_OPTIONS(__asan_default_options, "detect_leaks=1")
STUDIO_DEFAULT_OPTIONS(__ubsan_default_options, "print_stacktrace=1")
#endif
