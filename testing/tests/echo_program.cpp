// Test double for the driver: answers each input line.
//   "exit N"     exits with code N
//   "silent"     stops answering but keeps reading
//   "pwd"        prints the working directory
//   "args"       prints its arguments, one per line
//   anything     answered with "echo: <line>"
// At end of input it prints "bye" and exits with 0.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string line;
    bool silent = false;
    while (std::getline(std::cin, line)) {
        if (line.rfind("exit ", 0) == 0)
            return std::atoi(line.c_str() + 5);
        if (silent)
            continue;
        if (line == "silent") {
            silent = true;
        } else if (line == "pwd") {
            char buf[4096];
            std::cout << (::getcwd(buf, sizeof buf) ? buf : "?") << std::endl;
        } else if (line == "args") {
            for (int i = 1; i < argc; ++i)
                std::cout << argv[i] << std::endl;
        } else {
            std::cout << "echo: " << line << std::endl;
        }
    }
    std::cout << "bye" << std::endl;
    return 0;
}
