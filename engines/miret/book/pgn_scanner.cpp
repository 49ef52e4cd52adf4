#include "book/pgn_scanner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

namespace miret {

namespace {

enum class Action { Value, Plain, Newline, Blank };

struct Rule {
  const char* pattern;  // [set] [^set] (literal group) \c; ? and * after an atom
  int code;
  Action action;
};

// In priority order: the earlier of two equally long matches wins.
const Rule Rules[] = {
    {"[KQRBNP][a-h]?[1-8]?[a-h][1-8][+#]?", PIECE_MOVE, Action::Value},
    {"[KQRBNP][a-h]?[1-8]?x[a-h][1-8][+#]?", PIECE_CAPTURE, Action::Value},
    {"[a-h][1-8][+#]?", PAWN_MOVE, Action::Value},
    {"[a-h]x[a-h][1-8](ep)?[+#]?", PAWN_CAPTURE, Action::Value},
    {"[a-h][18]=[QRBN][+#]?", PAWN_PROMOTION, Action::Value},
    {"[a-h]x[a-h][18]=[QRBN][+#]?", PAWN_CAPTURE_PROMOTION, Action::Value},
    {"O-O[+#]?", CASTLE_SHORT, Action::Value},
    {"O-O-O[+#]?", CASTLE_LONG, Action::Value},
    {"..", DOUBLE_PERIOD, Action::Plain},
    {"Event", TAG_EVENT, Action::Plain},
    {"Site", TAG_SITE, Action::Plain},
    {"Date", TAG_DATE, Action::Plain},
    {"Round", TAG_ROUND, Action::Plain},
    {"White", TAG_WHITE, Action::Plain},
    {"Black", TAG_BLACK, Action::Plain},
    {"Result", TAG_RESULT, Action::Plain},
    {"TimeControl", TAG_TIME_CONTROL, Action::Plain},
    {"WhiteElo", TAG_WHITE_ELO, Action::Plain},
    {"BlackElo", TAG_BLACK_ELO, Action::Plain},
    {"ECO", TAG_ECO, Action::Plain},
    {"EventDate", TAG_EVENT_DATE, Action::Plain},
    {"Play Count", TAG_PLAY_COUNT, Action::Plain},
    {"PlyCount", TAG_PLY_COUNT, Action::Plain},
    {"Source", TAG_SOURCE, Action::Plain},
    {"SetUp", TAG_SETUP, Action::Plain},
    {"FEN", TAG_FEN, Action::Plain},
    {"Annotator", TAG_ANNOTATOR, Action::Plain},
    {"Opening", TAG_OPENING, Action::Plain},
    {"Variation", TAG_VARIATION, Action::Plain},
    {"NIC", TAG_NIC, Action::Plain},
    {"Termination", TAG_TERMINATION, Action::Plain},
    {"Mode", TAG_MODE, Action::Plain},
    {"WhiteTitle", TAG_WHITE_TITLE, Action::Plain},
    {"BlackTitle", TAG_BLACK_TITLE, Action::Plain},
    {"Section", TAG_SECTION, Action::Plain},
    {"LongECO", TAG_LONG_ECO, Action::Plain},
    {"EventSponsor", TAG_EVENT_SPONSOR, Action::Plain},
    {"1-0", RESULT_WHITE_WINS, Action::Plain},
    {"0-1", RESULT_BLACK_WINS, Action::Plain},
    {"1/2-1/2", RESULT_DRAW, Action::Plain},
    {"\\*", RESULT_UNKNOWN, Action::Plain},
    {"[1-9][0-9]*", MOVE_NUMBER, Action::Plain},
    {"book", BOOK_WORD, Action::Plain},
    {"\"[^\"]*\"", STRING, Action::Value},
    {"{[^}]*}", COMMENT, Action::Value},
    {"\n", 0, Action::Newline},
    {" ", 0, Action::Blank},
    {"\t", 0, Action::Blank},
    {"\r", 0, Action::Blank},  // line ends of CR LF files
    {"$[1-9][0-9]*", NAG, Action::Plain},
    {"!!", SUFFIX_VERY_GOOD, Action::Plain},
    {"\\?\\?", SUFFIX_VERY_POOR, Action::Plain},
    {"!\\?", SUFFIX_SPECULATIVE, Action::Plain},
    {"\\?!", SUFFIX_DUBIOUS, Action::Plain},
    {"!", SUFFIX_GOOD, Action::Plain},
    {"\\?", SUFFIX_POOR, Action::Plain},
};

// End of the atom that starts at p (quantifier not included).
const char* atomEnd(const char* p) {
  switch (*p) {
    case '\\': return p + 2;
    case '[': return std::strchr(p + 1, ']') + 1;
    case '(': return std::strchr(p + 1, ')') + 1;
    default: return p + 1;
  }
}

bool inSet(const char* set, const char* setEnd, int c) {
  bool negated = *set == '^';
  if (negated) ++set;
  bool found = false;
  for (const char* s = set; s < setEnd; ++s) {
    if (s + 2 < setEnd && s[1] == '-') {
      if (c >= (unsigned char)s[0] && c <= (unsigned char)s[2]) found = true;
      s += 2;
    } else if (c == (unsigned char)*s) {
      found = true;
    }
  }
  return c >= 0 && found != negated;
}

}  // namespace

long YY_PgnScanner_CLASS::atomLength(const char* atom, const char* end, size_t offset) {
  switch (*atom) {
    case '\\': return at(offset) == (unsigned char)atom[1] ? 1 : -1;
    case '[': return inSet(atom + 1, end - 1, at(offset)) ? 1 : -1;
    case '(': {
      long n = long(end - atom) - 2;
      for (long k = 0; k < n; ++k)
        if (at(offset + k) != (unsigned char)atom[1 + k]) return -1;
      return n;
    }
    default: return at(offset) == (unsigned char)*atom ? 1 : -1;
  }
}

// Longest match of the pattern from `offset`: the end offset, or -1 for none.
long YY_PgnScanner_CLASS::longestMatch(const char* p, size_t offset) {
  if (!*p) return long(offset);
  const char* end = atomEnd(p);
  char quantifier = *end;
  const char* rest = (quantifier == '?' || quantifier == '*') ? end + 1 : end;
  long best = -1;
  if (quantifier == '?') {
    best = longestMatch(rest, offset);
    long n = atomLength(p, end, offset);
    if (n >= 0) best = std::max(best, longestMatch(rest, offset + n));
  } else if (quantifier == '*') {
    for (size_t i = offset;;) {
      best = std::max(best, longestMatch(rest, i));
      long n = atomLength(p, end, i);
      if (n <= 0) break;
      i += n;
    }
  } else {
    long n = atomLength(p, end, offset);
    if (n >= 0) best = longestMatch(rest, offset + n);
  }
  return best;
}

void YY_PgnScanner_CLASS::startIfFirst() {
  if (!firstCall) return;
  firstCall = false;
  if (!inputStream) inputStream = &std::cin;
  if (!outputStream) outputStream = &std::cout;
  if (!buffer) buffer = YY_PgnScanner_CREATE_BUFFER(inputStream, BufferCapacity);
  LoadBufferState();
}

int YY_PgnScanner_CLASS::at(size_t offset) {
  while (buffer->position + offset >= buffer->count)
    if (!FillBuffer()) return -1;
  return (unsigned char)buffer->chars[buffer->position + offset];
}

bool YY_PgnScanner_CLASS::FillBuffer() {
  ScannerBuffer& b = *buffer;
  if (b.endState == ScannerBuffer::Done) return false;
  // Keep only the text from the scan position on; grow when that fills the buffer.
  if (b.position > 0) {
    std::memmove(b.chars.data(), b.chars.data() + b.position, b.count - b.position);
    b.count -= b.position;
    b.position = 0;
  }
  if (b.count == b.capacity) {
    try {
      b.chars.resize(b.capacity * 2);
    } catch (const std::bad_alloc&) {
      ScannerError("fatal error - scanner input buffer overflow");
    }
    b.capacity *= 2;
  }
  long n = YY_INPUT(b.chars.data() + b.count, std::min(b.capacity - b.count, ReadChunk));
  if (n < 0) ScannerError("YY_INPUT() in flex scanner failed");
  if (n == 0) {
    b.endState = ScannerBuffer::Pending;
    if (WrapInput()) {
      b.endState = ScannerBuffer::Done;
      return false;
    }
    b.endState = ScannerBuffer::NotSeen;
    return true;
  }
  b.count += size_t(n);
  return true;
}

int YY_PgnScanner_CLASS::Scan(TokenValue& value) {
  startIfFirst();
  for (;;) {
    int c = at(0);
    if (c < 0) {
      tokenText.clear();
      return 0;
    }
    const Rule* best = nullptr;
    long bestLength = 0;
    for (const Rule& rule : Rules) {
      long length = longestMatch(rule.pattern, 0);
      if (length > bestLength) {
        bestLength = length;
        best = &rule;
      }
    }
    if (!best) bestLength = 1;
    ScannerBuffer& b = *buffer;
    tokenText.assign(b.chars.data() + b.position, size_t(bestLength));
    b.position += size_t(bestLength);
    if (!best) {
      value.character = c;
      return c;
    }
    switch (best->action) {
      case Action::Newline:
        ++lineNumber;
        columnNumber = 1;
        break;
      case Action::Blank:
        ++columnNumber;
        break;
      case Action::Value:
        value.text = tokenText;
        return best->code;
      case Action::Plain:
        return best->code;
    }
  }
}

void YY_PgnScanner_CLASS::EchoToken() { outputStream->write(tokenText.data(), std::streamsize(tokenText.size())); }

long YY_PgnScanner_CLASS::YY_INPUT(char* into, size_t maximum) {
  std::istream* in = inputStream;
  if (!in || in->eof()) return 0;
  in->read(into, std::streamsize(maximum));
  long count = long(in->gcount());
  in->clear(in->rdstate() & ~std::ios::failbit);
  if (in->bad()) return -1;
  return count;
}

void YY_PgnScanner_CLASS::ScannerError(const char* message) {
  std::cout.flush();
  std::cerr << message << std::endl;
  std::exit(1);
}

int YY_PgnScanner_CLASS::input() {
  startIfFirst();
  int c = at(0);
  if (c >= 0) ++buffer->position;
  return c;
}

void YY_PgnScanner_CLASS::Unput(int c) {
  startIfFirst();
  ScannerBuffer& b = *buffer;
  if (b.position == 0) {
    b.chars.insert(b.chars.begin(), char(c));
    ++b.count;
    b.capacity = b.chars.size();
  } else {
    b.chars[--b.position] = char(c);
  }
}

void YY_PgnScanner_CLASS::Restart(std::istream* stream) {
  if (!buffer) buffer = YY_PgnScanner_CREATE_BUFFER(stream, BufferCapacity);
  InitBuffer(*buffer, stream);
  LoadBufferState();
}

std::unique_ptr<ScannerBuffer> YY_PgnScanner_CLASS::SwitchToBuffer(std::unique_ptr<ScannerBuffer> next) {
  std::swap(buffer, next);
  LoadBufferState();
  return next;
}

void YY_PgnScanner_CLASS::LoadBufferState() {
  if (buffer) inputStream = buffer->input;
}

std::unique_ptr<ScannerBuffer> YY_PgnScanner_CLASS::YY_PgnScanner_CREATE_BUFFER(std::istream* stream,
                                                                                size_t capacity) {
  std::unique_ptr<ScannerBuffer> b;
  try {
    b = std::make_unique<ScannerBuffer>();
    b->chars.resize(std::max<size_t>(capacity, 2));
  } catch (const std::bad_alloc&) {
    ScannerError("out of dynamic memory in YY_PgnScanner_CREATE_BUFFER()");
  }
  b->capacity = b->chars.size();
  InitBuffer(*b, stream);
  return b;
}

void YY_PgnScanner_CLASS::DeleteBuffer() { buffer.reset(); }

void YY_PgnScanner_CLASS::InitBuffer(ScannerBuffer& b, std::istream* stream) {
  b.input = stream;
  b.chars[0] = '\n';  // the scan starts behind it, as at the start of a line
  b.count = 1;
  b.position = 1;
  b.endState = ScannerBuffer::NotSeen;
}

void YY_PgnScanner_CLASS::Reset() {
  buffer.reset();
  inputStream = nullptr;
  outputStream = nullptr;
  tokenText.clear();
  firstCall = true;
}

}  // namespace miret
