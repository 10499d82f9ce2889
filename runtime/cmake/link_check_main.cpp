// Linked with the whole core library and nothing else: see runtime/CMakeLists.txt.
int main() { return 0; }
