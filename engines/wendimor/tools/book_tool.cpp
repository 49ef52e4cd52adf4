// wendimor_book keys DIR | book LINES.txt OUT.bin
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "book/book_writer.h"

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "keys" && argc == 3) {
    if (wendimor::WriteBookKeys(argv[2])) return 0;
    std::fprintf(stderr, "cannot write the key files in %s\n", argv[2]);
    return 1;
  }
  if (command == "book" && argc == 4) {
    std::ifstream in(argv[2]);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string error;
    std::vector<std::uint8_t> bytes = wendimor::BuildBook(lines, error);
    if (bytes.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out) return 0;
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  std::fprintf(stderr, "usage: wendimor_book keys DIR | wendimor_book book LINES.txt OUT.bin\n");
  return 2;
}
