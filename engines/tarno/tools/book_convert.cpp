// tarno_book_convert: builds the engine's compressed book from a public
// opening book and its key numbers.
//
//   tarno_book_convert OUTPUT.tcb BOOK.bin KEYS.txt
//   tarno_book_convert --empty OUTPUT.tcb

#include <cstdio>
#include <cstring>
#include <string>

#include "book/book_iterator.h"
#include "book_converter.h"
#include "tarno_support/string.h"

int main(int argc, char** argv)
{
    using namespace tarno;
    bool empty = argc == 3 && std::strcmp(argv[1], "--empty") == 0;
    if (!empty && argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.tcb BOOK.bin KEYS.txt\n       %s --empty OUTPUT.tcb\n", argv[0],
                     argv[0]);
        return 2;
    }
    const char* output = empty ? argv[2] : argv[1];
    CompressedBook book = EmptyConvertedBook();
    if (!empty) {
        SourceBook source;
        std::string error;
        if (!source.LoadKeys(argv[3], error) || !source.LoadEntries(argv[2], error)) {
            std::fprintf(stderr, "tarno_book_convert: %s\n", error.c_str());
            return 1;
        }
        if (source.Key(StandardStartPosition()) != 0x463B96181691FC9Cull) {
            std::fprintf(stderr, "tarno_book_convert: %s gives the wrong start key\n", argv[3]);
            return 1;
        }
        book = ConvertBook(source);
    }
    BookFacts facts;
    std::string error;
    if (!ValidateBook(book, facts, error)) {
        std::fprintf(stderr, "tarno_book_convert: the converted book is malformed: %s\n", error.c_str());
        return 1;
    }
    try {
        book.SaveToFile(output);
    } catch (const tarno_support::String& text) {
        std::fprintf(stderr, "tarno_book_convert: %s\n", text.Text());
        return 1;
    }
    std::printf("records %d\ndeepest line %d\nlongest list %d\n", facts.records, facts.deepestLine,
                facts.longestList);
    return 0;
}
