// A tiny loadable library for the loaded-library tests.
extern "C" int platform_test_answer() { return 42; }
