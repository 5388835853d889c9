// A module for the loader's tests: one entry that answers a known value.
extern "C" __attribute__((visibility("default"))) int tarvik_probe_answer() {
    return 42;
}
