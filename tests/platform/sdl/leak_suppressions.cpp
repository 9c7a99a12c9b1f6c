// Leak checking (sanitizer builds): SDL opens D-Bus for the screen saver and
// input methods and, in this SDL version, never closes it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
