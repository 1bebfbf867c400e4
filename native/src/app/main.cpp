// Process entry. The single-instance lock, update-apply mode and the window arrive with the
// foundation; until then the program only reports its version.
#include <cstdio>

int main() {
    std::printf("Quellmar Vorn %s\n", QV_VERSION);
    return 0;
}
