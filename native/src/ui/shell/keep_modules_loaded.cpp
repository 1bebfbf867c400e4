// Sanitizer builds only. The leak checker runs at exit, after libraries such as the OpenGL
// driver and X extensions have been unloaded by glfwTerminate; what they still held then looks
// leaked and cannot even be attributed. Keeping every loaded library mapped until the process
// ends lets the checker see that memory as reachable, so it reports only real leaks.

extern "C" int dlclose(void*) { return 0; }
