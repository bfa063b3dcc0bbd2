// Preloaded into the sanitized show by the fault test: dlclose does nothing, so libraries that
// SDL and the GL dispatch load at run time stay mapped until the process ends. Unloaded, their
// globals vanish before the leak check runs, everything they still held looks leaked, and the
// reports name only "<unknown module>", which no suppression can match.
extern "C" int dlclose(void*) { return 0; }
