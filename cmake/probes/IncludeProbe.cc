// Compiled against one layer's include root: it builds only if that layer may see the header.
#include PROBE_HEADER

int main() { return 0; }
