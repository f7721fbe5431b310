// Drives config.json from a second process for the atomicity tests.
//
//   qz-config-churn rewrite FILE TEXTFILE
//       A stand-in for the capture daemon: rewrites FILE with the bytes of
//       TEXTFILE in a tight loop, each time through its own temporary file
//       and a rename, until killed.
//   qz-config-churn write-config TEXTFILE_A TEXTFILE_B
//       Runs write_config (data folder from APPDATA) in a tight loop,
//       alternating the two texts, until killed.
//
// Both print "ready" on standard output once the first write is done.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/files/data_files.h"

namespace {

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void announceReady() { std::cout << "ready" << std::endl; }

int rewriteLoop(const std::string& file, const std::string& text) {
    const std::string temp = file + ".churn.tmp";
    for (bool first = true;; first = false) {
        FILE* f = std::fopen(temp.c_str(), "wb");
        if (f == nullptr) return 2;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        if (std::rename(temp.c_str(), file.c_str()) != 0) return 3;
        if (first) announceReady();
    }
}

int writeConfigLoop(const std::string& a, const std::string& b) {
    for (long i = 0;; ++i) {
        const auto result = qz::core::writeConfig(i % 2 == 0 ? a : b);
        if (!result.ok) {
            std::cerr << result.error << std::endl;
            return 4;
        }
        if (i == 0) announceReady();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "rewrite" && argc == 4) return rewriteLoop(argv[2], slurp(argv[3]));
    if (mode == "write-config" && argc == 4) return writeConfigLoop(slurp(argv[2]), slurp(argv[3]));
    std::cerr << "usage: qz-config-churn rewrite FILE TEXTFILE | write-config TEXTFILE_A TEXTFILE_B" << std::endl;
    return 1;
}
