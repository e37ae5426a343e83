// Prints a file's Mac type and creator as the platform layer reads them: "TYPE CREATOR".
#include <cstdio>

#include "framework/FolderItem.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    fw::FolderItem item(argv[1]);
    if (!item.Exists()) return 1;
    std::printf("%s %s\n", item.MacType().c_str(), item.MacCreator().c_str());
    return 0;
}
